#!/usr/bin/env python3
"""Frames, full loads and appends: Lumora beside the chart toolkit in the same engine.

Each case is measured beside its reference in the same round, and the rounds interleave
all cases, so that other work on the machine slows a round rather than one side of a
comparison; every ratio is taken within a round, then its best and median are reported.

  a  script time per frame after one streamed update, in a plain page with our build of
     the toolkit, at 10,000, 100,000 and 1,000,000 bars (the published toolkit at 10,000
     and 100,000 beside it). Goal: 1,000,000 bars cost at most twice 10,000.
  b  Lumora's paint rate while 50,000 updates/s stream into one series, beside its paint
     rate while the last bar is revised 200 times a second (a trivial change, so the
     window repaints as fast as it can). Goal: at least 0.8 of it.
  c  one set_series_data of 1,000,000 candles in Lumora, first byte to first paint (the
     page's answer to wait_idle comes after the paint), beside the published toolkit's
     setData plus first paint of the same candles in a plain page. Goals: at most 0.5 of
     it, and at most 800 MB peak memory of the web process.
  d  200,000 update_series_data lines, each a new bar, into a series of 10,000 bars, end
     to end in Lumora, beside the same appends through update() of our toolkit build in a
     plain page. Goals: at least 50,000 updates/s, and at least 0.7 of the plain page's rate.
     Beside it, the same loop letting the page paint every 100 ms, as Lumora's queue lets
     the charts paint through a backlog: the share of the gap that painting takes.
  e  one set_series_data of 1,000,000 candles in Lumora, from the first byte to the first
     paint on screen (the first X damage of the window once the pipe took the line,
     build/frame_counter), beside the sum of the limits of its stages measured in the
     same round: the pipe (the line written into cat), JSON.parse of the same text in a
     plain page, and our toolkit build's setData plus first paint there. Goals: at most
     1.2 times that sum, and the web process' peak memory at most 250 MB above what it
     held before the line.
  f  one set_series_data of 10,000,000 candles: that it loads, its time to the page's
     answer and the web process' peak memory above what it held before the line.

The plain pages run in MiniBrowser under WebKitWebDriver (bench/plain_page.mjs).

--append-stages breaks case d down the same way: Lumora end to end with the host's and the
web process' CPU time, beside the page's stages in Lumora's own page fed the host's
batches (bench/plain_page.mjs appendstages).

--stages breaks case e down instead, from the first byte to the first paint on screen:
Lumora end to end, split where the pipe took the last byte, with the CPU time and page
faults of the host's and the web process' threads in each phase, beside each stage of the
page's side measured in Lumora's own page in MiniBrowser, fed the line in the parts the
host hands over (bench/plain_page.mjs stages).

    python3 bench/paint_and_load.py            # three rounds, into bench/results/paint_and_load.txt
    python3 bench/paint_and_load.py --rounds 5 --out -
    python3 bench/paint_and_load.py --cases c --out -
    python3 bench/paint_and_load.py --stages --out -
    python3 bench/paint_and_load.py --append-stages   # case d's stages, paint_and_load_append_stages.txt
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

# The throughput benchmark's helpers; importing it also puts this checkout's client
# library on the path.
from throughput import (FRAME_COUNTER, ROOT, SERIES_SETUP, FrameCounter, Measured, candles, compact, display_env,
                        load_line, read_status_kb, write_report)
import lumora  # noqa: E402

PLAIN_PAGE = os.path.join(ROOT, "bench", "plain_page.mjs")
DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "paint_and_load.txt")
STAGES_OUT = os.path.join(ROOT, "bench", "results", "paint_and_load_stages.txt")
APPEND_STAGES_OUT = os.path.join(ROOT, "bench", "results", "paint_and_load_append_stages.txt")
START = 1_600_000_000

FRAME_BARS = (10_000, 100_000, 1_000_000)
FRAME_BARS_PUBLISHED = (10_000, 100_000)
STREAM_RATE = 50_000  # case b: updates per second
TRIVIAL_RATE = 200  # case b: revisions of the last bar per second, the reference
STREAM_HISTORY = 500
STREAM_SLICE_S = 0.01
FPS_SECONDS = 3.0
LOAD_BARS = 1_000_000
APPEND_HISTORY = 10_000
APPENDS = 200_000
APPEND_CHUNK = 10_000

HUGE_LOAD_BARS = 10_000_000

GOALS = {"a": 2.0, "b": 0.8, "c": 0.5, "c_memory_mb": 800, "d_rate": 50_000, "d": 0.7, "e": 1.2,
         "e_memory_mb": 250}


def plain_page(jobs, display, timeout):
    """One JSON result per job from bench/plain_page.mjs."""
    done = subprocess.run(["node", PLAIN_PAGE, *jobs], env=display_env(display), capture_output=True, text=True, timeout=timeout,
                          cwd=ROOT)
    if done.returncode != 0:
        raise RuntimeError("plain page failed: %s" % done.stderr.strip()[-2000:])
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def update_line(time_s, k):
    o = 100.0 + (k % 50) * 0.1
    c = o + (0.3 if k % 3 else -0.2)
    return (b'{"action":"update_series_data","chartId":"chart-0","id":"bench","data":'
            b'{"time":%d,"open":%.2f,"high":%.2f,"low":%.2f,"close":%.2f}}\n'
            % (time_s, o, max(o, c) + 0.1, min(o, c) - 0.1, c))


def stream_slices(seconds, rate, revise_only):
    """Slices of update lines, one per STREAM_SLICE_S: a stream that opens a bar every 20th
    update, or one that only revises the last bar."""
    per_slice = max(1, int(rate * STREAM_SLICE_S))
    first = START + 60 * STREAM_HISTORY
    slices = []
    k = 0
    for _ in range(int(seconds / STREAM_SLICE_S)):
        lines = []
        for _ in range(per_slice):
            bar = 0 if revise_only else k // 20
            lines.append(update_line(first + 60 * bar, k))
            k += 1
        slices.append(b"".join(lines))
    return slices


def paint_rate(binary, display, slices, timeout):
    """Lumora's paint rate while the slices are written at their pace."""
    subject = Measured(binary, display, verbose=False)
    app = subject.app
    try:
        app.send_raw(SERIES_SETUP + load_line(candles(STREAM_HISTORY)))
        app.wait_idle(timeout)
        time.sleep(1.0)
        counter = FrameCounter(app.process.pid, display, FPS_SECONDS)
        counter.start()
        t0 = time.monotonic()
        for k, chunk in enumerate(slices):
            time.sleep(max(0.0, t0 + k * STREAM_SLICE_S - time.monotonic()))
            app.send_raw(chunk)
        app.flush(timeout)
        app.wait_idle(timeout)
        return counter.fps(time.monotonic())
    finally:
        subject.close()


def end_to_end(binary, display, setup, work, timeout):
    """Seconds from the first byte of `work` to the page's answer after it, and the web
    process' peak memory in kB."""
    run = timed_run(binary, display, setup, work, timeout)
    return run["total"], run["web_kb"]


def timed_run(binary, display, setup, work, timeout):
    """`work` written into a Lumora that has run `setup`, with its timeline: seconds until
    the pipe took the last byte and until the page's answer after it, the CPU seconds of
    the host and the web process meanwhile, and the web process' peak memory in kB."""
    subject = Measured(binary, display, verbose=False)
    app = subject.app
    try:
        app.send_raw(setup)
        app.wait_idle(timeout)
        time.sleep(1.0)
        host_cpu, web_cpu = subject.cpu()
        t0 = time.monotonic()
        for chunk in work:
            app.send_raw(chunk)
        app.flush(timeout)
        written = time.monotonic() - t0
        app.wait_idle(timeout)
        total = time.monotonic() - t0
        if subject.js_errors:
            raise RuntimeError("js_error records: %s" % subject.js_errors[:3])
        host_after, web_after = subject.cpu()
        return {"written": written, "total": total, "host_cpu": host_after - host_cpu, "web_cpu": web_after - web_cpu,
                "web_kb": subject.memory()[1]}
    finally:
        subject.close()


def pipe_seconds(line):
    """Seconds a pipe takes the line, read at the other end by cat as fast as it comes."""
    sink = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
    started = time.monotonic()
    sink.stdin.write(line)
    sink.stdin.close()
    sink.wait()
    return time.monotonic() - started


THREAD_ROLES = ("main", "ipc", "other")


def thread_use(pid):
    """CPU seconds and minor page faults of a process' threads so far, summed by role:
    "main" (the process' first thread), "ipc" (WebKit's ReceiveQueue threads), "other"."""
    use = {role: [0.0, 0] for role in THREAD_ROLES}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        role = "main" if int(tid) == pid else "ipc" if name.startswith("ReceiveQueue") else "other"
        use[role][0] += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        use[role][1] += int(fields[7])
    return use


def use_between(before, after):
    return {role: (after[role][0] - before[role][0], after[role][1] - before[role][1]) for role in THREAD_ROLES}


def load_to_screen(binary, display, line, timeout):
    """One set_series_data line into a fresh Lumora: seconds from its first byte to the
    window's first paint once the pipe took the last byte, seconds until the pipe took it
    and to the page's answer, the web process' resident memory before the line and its
    peak, in kB, and the CPU use of the host's and the web process' threads while the line
    arrived and after it (thread_use)."""
    subject = Measured(binary, display, verbose=False)
    app = subject.app
    try:
        web = subject.settled(SERIES_SETUP, timeout)
        host = app.process.pid
        before_kb = read_status_kb(web, "VmRSS")
        counter = subprocess.Popen([FRAME_COUNTER, FrameCounter(app.process.pid, display, 0).window, "%d" % timeout,
                                    "--times"], env=display_env(display), stdout=subprocess.PIPE, text=True)
        time.sleep(0.2)  # the counter is listening
        use = [(thread_use(host), thread_use(web))]
        t0 = time.monotonic()
        app.send_raw(line)
        app.flush(timeout)
        written = time.monotonic()
        use.append((thread_use(host), thread_use(web)))
        app.wait_idle(timeout)
        answered = time.monotonic() - t0
        use.append((thread_use(host), thread_use(web)))
        time.sleep(1.0)
        counter.terminate()
        frames = [float(out.split("=", 1)[1]) for out in counter.communicate()[0].splitlines()
                  if out.startswith("frame=")]
        if subject.js_errors:
            raise RuntimeError("js_error records: %s" % subject.js_errors[:3])
        painted = next((t - t0 for t in frames if t >= written), None)
        phases = [{"host": use_between(a[0], b[0]), "web": use_between(a[1], b[1])} for a, b in zip(use, use[1:])]
        return {"painted": painted, "written": written - t0, "answered": answered, "before_kb": before_kb,
                "peak_kb": read_status_kb(web, "VmHWM"), "arriving": phases[0], "after": phases[1]}
    finally:
        subject.close()


# The page's stages in the order they run, as bench/plain_page.mjs names them.
PAGE_STAGES = (
    ("parts", "the parts before the last: the bridge, each part's points read"),
    ("last", "the last part: the bridge, the line to the queue"),
    ("split", "  of which cutting the batch into lines"),
    ("parse", "JSON.parse (the text around the points, points read otherwise)"),
    ("wait", "waiting for the queue's animation frame"),
    ("conversion", "the handler beyond the toolkit: order check, legend, overlays"),
    ("setData", "toolkit setDataRows (or setData, for points not read as rows)"),
    ("fitContent", "toolkit fitContent"),
    ("paint", "first paint (toolkit)"),
)

# Who in Lumora works while the line arrives and after it (thread_use).
THREAD_ROWS = (
    ("host", "main", "host: main thread (GTK, the calls into the page)"),
    ("host", "other", "host: intake thread (reading, parts, journal) and the rest"),
    ("host", "ipc", "host: WebKit's IPC threads"),
    ("web", "main", "web process: main thread (the page's script, paint)"),
    ("web", "ipc", "web process: WebKit's IPC threads"),
    ("web", "other", "web process: the rest (JIT, collector)"),
)


def stages(binary, display, timeout, rounds):
    """The --stages report: medians over interleaved rounds."""
    line = load_line(candles(LOAD_BARS))
    got = []
    for k in range(rounds):
        print("stages round %d of %d ..." % (k + 1, rounds), file=sys.stderr, flush=True)
        lumora_run = load_to_screen(binary, display, line, timeout)
        (page,) = plain_page(["stages:ours:%d" % LOAD_BARS], display, timeout)
        got.append((lumora_run, page, os.getloadavg()[0]))
        print("  " + compact({"lumora": lumora_run, "page": page}), file=sys.stderr, flush=True)

    def median(values):
        return statistics.median(values)

    lines = ["Case e, one set_series_data of %s candles (%.0f MB), first byte to first paint on screen; "
             "median of %d rounds" % (format(LOAD_BARS, ","), len(line) / 1e6, rounds), ""]

    def row(label, value, fmt="%8.0f"):
        lines.append("  %-70s " % label + fmt % value)

    row("Lumora, first byte to first paint on screen, ms", median([r["painted"] * 1000 for r, _, _ in got]))
    row("  until the pipe took the last byte (the host reads as it comes)", median([r["written"] * 1000 for r, _, _ in got]))
    row("  from the last byte to the first paint", median([(r["painted"] - r["written"]) * 1000 for r, _, _ in got]))
    row("web process peak memory above its memory before the line, MB",
        median([(r["peak_kb"] - r["before_kb"]) / 1024 for r, _, _ in got]))
    lines += ["", "  %-70s %8s %8s %8s %8s" % ("CPU ms and thousands of page faults, by thread:", "arriving", "faults",
                                                "after", "faults")]
    for process, role, label in THREAD_ROWS:
        figures = [median([r[phase][process][role][0] * 1000 for r, _, _ in got]) for phase in ("arriving", "after")]
        faults = [median([r[phase][process][role][1] / 1000 for r, _, _ in got]) for phase in ("arriving", "after")]
        lines.append("  %-70s %8.0f %8.1f %8.0f %8.1f" % (label, figures[0], faults[0], figures[1], faults[1]))
    lines += ["", "  page alone, in Lumora's page in MiniBrowser, fed the line in the host's parts, ms:"]
    row("  all of it", median([p["total"] for _, p, _ in got]))
    for key, label in PAGE_STAGES:
        row("  " + label, median([p[key] for _, p, _ in got]))
    lines += ["", "Machine load (1-minute average) after each round: " + ", ".join("%.2f" % load for _, _, load in got)]
    return "\n".join(lines)


# Case d's page stages, as bench/plain_page.mjs names them.
APPEND_STAGES = (
    ("handOver", "handing a batch over: the bridge and the queue's intake"),
    ("split", "cutting batches into lines"),
    ("parse", "JSON.parse, line by line"),
    ("queue", "queue bookkeeping in passes"),
    ("handler", "the handler, beyond the toolkit"),
    ("update", "the toolkit taking the points"),
    ("paint", "paints (toolkit) between passes"),
    ("idle", "outside script: waiting for frames, rendering, collection"),
)


def append_stages(binary, display, timeout, rounds):
    """The --append-stages report: case d end to end, beside its page stages; medians over
    interleaved rounds."""
    work = append_lines()
    setup = SERIES_SETUP + load_line(candles(APPEND_HISTORY))
    got = []
    for k in range(rounds):
        print("append stages round %d of %d ..." % (k + 1, rounds), file=sys.stderr, flush=True)
        lumora_run = timed_run(binary, display, setup, work, timeout)
        (page,) = plain_page(["appendstages:ours:%d:%d" % (APPEND_HISTORY, APPENDS)], display, timeout)
        got.append((lumora_run, page, os.getloadavg()[0]))
        print("  " + compact({"lumora": lumora_run, "page": page}), file=sys.stderr, flush=True)

    def median(values):
        return statistics.median(values)

    def per_update(ms):
        return ms * 1000 / APPENDS

    lines = ["Case d, %s update_series_data lines, each a new bar, into a series of %s bars; median of %d rounds"
             % (format(APPENDS, ","), format(APPEND_HISTORY, ","), rounds), "",
             "  %-62s %8s %10s" % ("", "ms", "us/update")]

    def row(label, ms):
        lines.append("  %-62s %8.0f %10.1f" % (label, ms, per_update(ms)))

    row("Lumora end to end", median([r["total"] * 1000 for r, _, _ in got]))
    row("  host CPU meanwhile (all its threads)", median([r["host_cpu"] * 1000 for r, _, _ in got]))
    row("  web process CPU meanwhile", median([r["web_cpu"] * 1000 for r, _, _ in got]))
    row("page, in Lumora's page in MiniBrowser, fed the host's batches:", median([p["total"] for _, p, _ in got]))
    for key, label in APPEND_STAGES:
        row("  " + label, median([p[key] for _, p, _ in got]))
    lines += ["", "Machine load (1-minute average) after each round: " + ", ".join("%.2f" % load for _, _, load in got)]
    return "\n".join(lines)


def append_lines():
    first = START + 60 * APPEND_HISTORY
    lines = [update_line(first + 60 * k, k) for k in range(APPENDS)]
    return [b"".join(lines[i:i + APPEND_CHUNK]) for i in range(0, APPENDS, APPEND_CHUNK)]


def one_round(binary, display, timeout, prepared, cases):
    """Each chosen case and its reference once: a dict of figures."""
    got = {"load": os.getloadavg()[0]}
    if "a" in cases:
        frame_jobs = (["frame:ours:%d" % n for n in FRAME_BARS] + ["frame:plain:%d" % n for n in FRAME_BARS_PUBLISHED])
        for result in plain_page(frame_jobs, display, timeout):
            got["a_%s_%d" % (result["build"], result["bars"])] = result["ms"]

    if "b" in cases:
        got["b_stream_fps"] = paint_rate(binary, display, prepared["stream"], timeout)
        got["b_trivial_fps"] = paint_rate(binary, display, prepared["trivial"], timeout)

    if "c" in cases:
        got["c_lumora_s"], got["c_web_kb"] = end_to_end(binary, display, SERIES_SETUP, [prepared["load"]], timeout)
        (reference,) = plain_page(["load:plain:%d" % LOAD_BARS], display, timeout)
        got["c_plain_s"] = reference["ms"] / 1000

    if "e" in cases:
        run = load_to_screen(binary, display, prepared["load"], timeout)
        got["e_lumora_s"] = run["painted"]
        got["e_above_mb"] = (run["peak_kb"] - run["before_kb"]) / 1024
        got["e_pipe_s"] = pipe_seconds(prepared["load"])
        parse, load = plain_page(["parse:ours:%d" % LOAD_BARS, "load:ours:%d" % LOAD_BARS], display, timeout)
        got["e_parse_s"], got["e_setdata_s"] = parse["ms"] / 1000, load["ms"] / 1000
        got["e_limits_s"] = got["e_pipe_s"] + got["e_parse_s"] + got["e_setdata_s"]

    if "f" in cases:
        run = load_to_screen(binary, display, prepared["huge"], timeout)
        got["f_answered_s"] = run["answered"]
        got["f_above_mb"] = (run["peak_kb"] - run["before_kb"]) / 1024

    if "d" in cases:
        seconds, _ = end_to_end(binary, display, SERIES_SETUP + load_line(candles(APPEND_HISTORY)),
                                prepared["appends"], timeout)
        got["d_lumora_rate"] = APPENDS / seconds
        reference, live = plain_page(["appends:ours:%d:%d" % (APPEND_HISTORY, APPENDS),
                                      "liveappends:ours:%d:%d" % (APPEND_HISTORY, APPENDS)], display, timeout)
        got["d_plain_rate"] = APPENDS / (reference["ms"] / 1000)
        got["d_live_rate"] = APPENDS / (live["ms"] / 1000)
    return got


def ratios(rounds):
    """Per round: each goal's figure."""
    def ratio(r, key, reference):
        return r[key] / r[reference] if r.get(key) and r.get(reference) else None

    return [{"a": ratio(r, "a_ours_1000000", "a_ours_10000"), "b": ratio(r, "b_stream_fps", "b_trivial_fps"),
             "c": ratio(r, "c_lumora_s", "c_plain_s"), "d": ratio(r, "d_lumora_rate", "d_plain_rate"),
             "d_live": ratio(r, "d_lumora_rate", "d_live_rate"),
             "e": ratio(r, "e_lumora_s", "e_limits_s")}
            for r in rounds]


def best_median(values, higher_is_better):
    values = [v for v in values if v is not None]
    if not values:
        return None, None
    return (max(values) if higher_is_better else min(values)), statistics.median(values)


def report(rounds):
    def row(label, key, fmt, higher_is_better):
        best, median = best_median([r.get(key) for r in rounds], higher_is_better)
        if best is None:
            return "  %-58s %12s %12s" % (label, "-", "-")
        return "  %-58s %12s %12s" % (label, fmt % best, fmt % median)

    lines = ["  %-58s %12s %12s" % ("figure", "best", "median")]
    lines += [row("a  ms per frame, ours, 10,000 bars", "a_ours_10000", "%.2f", False),
              row("a  ms per frame, ours, 100,000 bars", "a_ours_100000", "%.2f", False),
              row("a  ms per frame, ours, 1,000,000 bars", "a_ours_1000000", "%.2f", False),
              row("a  ms per frame, published toolkit, 10,000 bars", "a_plain_10000", "%.2f", False),
              row("a  ms per frame, published toolkit, 100,000 bars", "a_plain_100000", "%.2f", False),
              row("b  frames/s, streaming 50,000 updates/s", "b_stream_fps", "%.1f", True),
              row("b  frames/s, revising the last bar 200 times/s", "b_trivial_fps", "%.1f", True),
              row("c  s, Lumora, 1,000,000 candles, first byte to first paint", "c_lumora_s", "%.2f", False),
              row("c  s, published toolkit's setData + first paint", "c_plain_s", "%.2f", False),
              row("c  MB, web process peak memory", "c_web_mb", "%.0f", False),
              row("d  updates/s, Lumora, new bars end to end", "d_lumora_rate", "%.0f", True),
              row("d  updates/s, our toolkit's update() loop", "d_plain_rate", "%.0f", True),
              row("d  updates/s, the same loop painting every 100 ms", "d_live_rate", "%.0f", True),
              row("e  s, Lumora, 1,000,000 candles, first byte to first paint on screen", "e_lumora_s", "%.2f", False),
              row("e  s, the stages' limits: pipe", "e_pipe_s", "%.2f", False),
              row("e  s, the stages' limits: JSON.parse in a plain page", "e_parse_s", "%.2f", False),
              row("e  s, the stages' limits: our toolkit's setData + first paint", "e_setdata_s", "%.2f", False),
              row("e  s, the stages' limits, their sum", "e_limits_s", "%.2f", False),
              row("e  MB, web process peak above its memory before the line", "e_above_mb", "%.0f", False),
              row("f  s, Lumora, 10,000,000 candles, first byte to the page's answer", "f_answered_s", "%.1f", False),
              row("f  MB, web process peak above its memory before the line", "f_above_mb", "%.0f", False)]
    per_round = ratios(rounds)
    lines += ["", "Goals (ratios within each round; best and median over the rounds):"]

    def verdict(key, label, goal, higher_is_better, fmt="%.2f"):
        best, median = best_median([r[key] for r in per_round], higher_is_better)
        if median is None:
            lines.append("  ?      %s: not measured" % label)
            return
        met = median >= goal if higher_is_better else median <= goal
        lines.append("  %-6s %s: best %s, median %s (goal %s %s)" % (
            "met" if met else "MISSED", label, fmt % best, fmt % median, ">=" if higher_is_better else "<=", goal))

    verdict("a", "a 1,000,000-bar frame / 10,000-bar frame", GOALS["a"], False)
    verdict("b", "b paint rate streaming / paint rate of a trivial change", GOALS["b"], True)
    verdict("c", "c Lumora's load / the toolkit's own setData + paint", GOALS["c"], False)
    memory = [r["c_web_mb"] for r in rounds if r.get("c_web_mb") is not None]
    if memory:
        lines.append("  %-6s c web process peak memory: %.0f MB at most (goal <= %d MB)" % (
            "met" if max(memory) <= GOALS["c_memory_mb"] else "MISSED", max(memory), GOALS["c_memory_mb"]))
    rate_best, rate_median = best_median([r.get("d_lumora_rate") for r in rounds], True)
    if rate_median is not None:
        lines.append("  %-6s d Lumora's appends: best %.0f/s, median %.0f/s (goal >= %d/s)" % (
            "met" if rate_median >= GOALS["d_rate"] else "MISSED", rate_best, rate_median, GOALS["d_rate"]))
    verdict("d", "d Lumora's appends / the toolkit's own update() loop", GOALS["d"], True)
    live_best, live_median = best_median([r["d_live"] for r in per_round], True)
    if live_median is not None:
        lines.append("  ratio  d Lumora's appends / the same loop painting every 100 ms, as Lumora paints a stream: "
                     "best %.2f, median %.2f" % (live_best, live_median))
    verdict("e", "e Lumora's load to the screen / the sum of its stages' limits", GOALS["e"], False)
    above = [r["e_above_mb"] for r in rounds if r.get("e_above_mb") is not None]
    if above:
        lines.append("  %-6s e web process peak above its memory before the line: %.0f MB at most (goal <= %d MB)" % (
            "met" if max(above) <= GOALS["e_memory_mb"] else "MISSED", max(above), GOALS["e_memory_mb"]))
    huge = [r for r in rounds if "f_answered_s" in r]
    if huge:
        lines.append("  %-6s f 10,000,000 candles loaded in every round: %s s; peak %s MB above the memory before" % (
            "met", ", ".join("%.1f" % r["f_answered_s"] for r in huge),
            ", ".join("%.0f" % r["f_above_mb"] for r in huge)))
    lines += ["", "Machine load (1-minute average) at the start of each round: "
              + ", ".join("%.2f" % r["load"] for r in rounds)]
    return "\n".join(lines)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--lumora", default=os.path.join(ROOT, "build", "lumora"))
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--timeout", type=int, default=900, help="seconds allowed for one measurement")
    p.add_argument("--out", default=None, help="where to write the report ('-' for nowhere; default "
                   "bench/results/paint_and_load.txt, or paint_and_load_stages.txt with --stages)")
    p.add_argument("--stages", action="store_true", help="case e's stages instead of the cases")
    p.add_argument("--append-stages", action="store_true", help="case d's stages instead of the four cases")
    p.add_argument("--cases", default="abcdef", help="which cases to measure, e.g. 'c' (default: all six)")
    args = p.parse_args(argv)
    if not args.cases or set(args.cases) - set("abcdef"):
        raise SystemExit("--cases takes letters among a, b, c, d, e and f")
    for needed in (args.lumora, FRAME_COUNTER):
        if not os.access(needed, os.X_OK):
            raise SystemExit("%s is missing; build first" % needed)
    if args.stages:
        with lumora.display_if_needed() as display:
            body = stages(args.lumora, display, args.timeout, args.rounds)
        return write_report("Lumora full-load stages", body, args.out or STAGES_OUT)
    if args.append_stages:
        with lumora.display_if_needed() as display:
            body = append_stages(args.lumora, display, args.timeout, args.rounds)
        return write_report("Lumora append stages", body, args.out or APPEND_STAGES_OUT)
    prepared = {
        "stream": stream_slices(FPS_SECONDS + 1.0, STREAM_RATE, revise_only=False),
        "trivial": stream_slices(FPS_SECONDS + 1.0, TRIVIAL_RATE, revise_only=True),
        "load": load_line(candles(LOAD_BARS)) if set("ce") & set(args.cases) else None,
        "huge": load_line(candles(HUGE_LOAD_BARS)) if "f" in args.cases else None,
        "appends": append_lines(),
    }
    rounds = []
    with lumora.display_if_needed() as display:
        for k in range(args.rounds):
            print("round %d of %d ..." % (k + 1, args.rounds), file=sys.stderr, flush=True)
            got = one_round(args.lumora, display, args.timeout, prepared, args.cases)
            got["c_web_mb"] = got.pop("c_web_kb") / 1024 if got.get("c_web_kb") else None
            print("  " + compact(got), file=sys.stderr, flush=True)
            rounds.append(got)
    return write_report("Lumora frames, loads and appends", report(rounds), args.out or DEFAULT_OUT)


if __name__ == "__main__":
    sys.exit(main())
