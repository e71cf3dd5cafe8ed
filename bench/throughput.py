#!/usr/bin/env python3
"""Throughput benchmark of the real binary, driven as a controller drives it.

Each case starts a fresh build/lumora (under an Xvfb of its own when DISPLAY
is unset), waits for the ready line and for the page to answer a probe, then
writes its command lines as fast as the pipe takes them. The clock runs from
the first byte written to the page's echo of a final probe: the pair
register_indicator_metadata + update_indicator, which the page answers with
an `update_indicator` action record once every command before it has run.
Peak memory is VmHWM of the lumora process and of its WebKitWebProcess.

Cases:
  a  N short command lines, hide_loading once the overlay is gone (the intake, hand-off and dispatch path)
  b  N update_series_data lines streamed into one candlestick series, and the
     window's paint rate meanwhile (build/frame_counter counts X damage reports)
  c  one set_series_data of N candles
  d  as b, but written at a steady 50,000 lines/s (a slice every 10 ms): whether the
     page keeps up with that rate, and its paint rate meanwhile

    python3 bench/throughput.py                 # the full set, written to bench/results/latest.txt
    python3 bench/throughput.py --quick         # small sizes, a smoke run
    python3 bench/throughput.py --case a=200000,5000000 --case c=100000
    python3 bench/throughput.py --repeat 3      # fastest of three runs per case, on a busy machine
"""

import argparse
import datetime
import json
import os
import platform
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BINARY = os.path.join(ROOT, "build", "lumora")
DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "latest.txt")
FRAME_COUNTER = os.path.join(ROOT, "build", "frame_counter")
PROBE = "bench_probe"
FULL_SIZES = {"a": [200_000, 5_000_000], "b": [200_000], "c": [100_000, 1_000_000], "d": [200_000]}
QUICK_SIZES = {"a": [20_000], "b": [20_000], "c": [10_000], "d": [20_000]}
CHUNK_LINES = 10_000
TICKS_PER_BAR = 20  # cases b and d: updates per bar; the first of each opens the bar
PACED_RATE = 50_000  # case d: lines per second
PACED_SLICE_S = 0.01


def compact(obj):
    return json.dumps(obj, separators=(",", ":"))


def probe_lines(token):
    """The echo probe: registered first, so that update_indicator is answered."""
    return (compact({"action": "register_indicator_metadata", "chartId": "chart-0", "indicator": PROBE,
                     "data": {"params": {}, "schema": {}, "owner_id": None, "ind_type": None}}) + "\n" +
            compact({"action": "update_indicator", "chartId": "chart-0", "indicator": PROBE,
                     "params": {"n": token}}) + "\n").encode()


# --- processes --------------------------------------------------------------------------

def start_xvfb():
    """An Xvfb on the first free display from :90; returns (process, display)."""
    for n in range(90, 140):
        if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and proc.poll() is None:
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return proc, ":%d" % n
            time.sleep(0.05)
        proc.kill()
        proc.wait()
    raise RuntimeError("no free display for Xvfb")


def read_status_kb(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def descendants(pid):
    """Pids of every process below `pid`, from the parent field of /proc/*/stat."""
    parent = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The name field may hold spaces and parentheses; the fields after its last ')' do not.
        fields = stat[stat.rindex(")") + 2:].split()
        parent[int(entry)] = int(fields[1])
    found, frontier = [], [pid]
    while frontier:
        p = frontier.pop()
        children = [c for c, pp in parent.items() if pp == p]
        found += children
        frontier += children
    return found


def cpu_seconds(pid):
    """User plus system CPU time of one process, in seconds; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_name(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0].decode(errors="replace"))
    except OSError:
        return ""


class Lumora:
    """One lumora process with a reader thread that watches for the probe's echo."""

    def __init__(self, binary, env, stderr):
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=stderr, env=env, cwd=ROOT)
        self.ready = threading.Event()
        self.echoes = {}         # probe token -> monotonic time of its echo
        self.echo_seen = threading.Condition()
        self.js_errors = []
        self.records = 0
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            now = time.monotonic()
            if raw == b"__READY__\n":
                self.ready.set()
                continue
            self.records += 1
            try:
                rec = json.loads(raw)
            except ValueError:
                continue
            action = rec.get("action") if isinstance(rec, dict) else None
            data = rec.get("data") if isinstance(rec, dict) else None
            if action == "update_indicator" and isinstance(data, dict) and data.get("indicator") == PROBE:
                with self.echo_seen:
                    self.echoes[(data.get("params") or {}).get("n")] = now
                    self.echo_seen.notify_all()
            elif action == "js_error":
                self.js_errors.append(data)
        with self.echo_seen:
            self.echo_seen.notify_all()

    def write(self, data):
        # Straight to the pipe: no buffer copy of a 100 MB line, no flush to forget.
        fd, view = self.proc.stdin.fileno(), memoryview(data)
        while view:
            view = view[os.write(fd, view):]

    def wait_echo(self, token, timeout):
        deadline = time.monotonic() + timeout
        with self.echo_seen:
            while token not in self.echoes:
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    return None
                self.echo_seen.wait(min(left, 0.5))
            return self.echoes[token]

    def wait_live(self, timeout=60):
        """Ready line, then a probe answered: the page is up and dispatching."""
        if not self.ready.wait(timeout):
            raise RuntimeError("no ready line from lumora within %d s" % timeout)
        for token in range(-1, -30, -1):
            self.write(probe_lines(token))
            if self.wait_echo(token, 2.0) is not None:
                return
        raise RuntimeError("the page never answered the probe (is the indicator registry in the page?)")

    def web_processes(self):
        return [p for p in descendants(self.proc.pid) if process_name(p).startswith("WebKitWebProcess")]

    def memory(self):
        """(lumora VmHWM, WebKitWebProcess VmHWM) in kB; None where unreadable."""
        web_hwm = [read_status_kb(p, "VmHWM") for p in self.web_processes()]
        web_hwm = [k for k in web_hwm if k is not None]
        return read_status_kb(self.proc.pid, "VmHWM"), (max(web_hwm) if web_hwm else None)

    def cpu(self):
        """(lumora CPU seconds, WebKitWebProcess CPU seconds) so far."""
        web = [cpu_seconds(p) for p in self.web_processes()]
        return cpu_seconds(self.proc.pid), sum(c for c in web if c is not None)

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.reader.join(2)


# --- cases ------------------------------------------------------------------------------

def noop_chunks(n):
    """N short lines as a few large writes; a chunk of distinct lines is reused."""
    chunk = b"".join(b'{"action":"hide_loading","chartId":"chart-0","i":%d}\n' % i for i in range(CHUNK_LINES))
    full, rest = divmod(n, CHUNK_LINES)
    for _ in range(full):
        yield chunk
    if rest:
        yield b"".join(b'{"action":"hide_loading","chartId":"chart-0","i":%d}\n' % i for i in range(rest))


def candles(n, start=1_600_000_000, price=100.0):
    """Deterministic zig-zag candles one minute apart, as JSON text fragments."""
    out = []
    for k in range(n):
        o = price + (k % 50) * 0.1
        c = o + (0.3 if k % 3 else -0.2)
        out.append(b'{"time":%d,"open":%.2f,"high":%.2f,"low":%.2f,"close":%.2f}'
                   % (start + 60 * k, o, max(o, c) + 0.1, min(o, c) - 0.1, c))
    return out


SERIES_SETUP = (compact({"action": "create_candlestick_series", "chartId": "chart-0", "id": "bench",
                         "name": "BENCH", "options": {}}) + "\n").encode()


def load_line(bars):
    return b'{"action":"set_series_data","chartId":"chart-0","id":"bench","data":[' + b",".join(bars) + b"]}\n"


def update_chunks(n, start_time, chunk_lines=CHUNK_LINES):
    """N update_series_data lines: a tick stream where every 20th update opens a new bar."""
    lines = []
    for k in range(n):
        t = start_time + 60 * (k // TICKS_PER_BAR)
        o = 100.0 + (k // TICKS_PER_BAR % 50) * 0.1
        c = o + ((k % 10) - 4) * 0.05
        lines.append(b'{"action":"update_series_data","chartId":"chart-0","id":"bench","data":'
                     b'{"time":%d,"open":%.2f,"high":%.2f,"low":%.2f,"close":%.2f}}\n'
                     % (t, o, max(o, c) + 0.1, min(o, c) - 0.1, c))
        if len(lines) == chunk_lines:
            yield b"".join(lines)
            lines = []
    if lines:
        yield b"".join(lines)


def prepare(case, n):
    """(setup bytes, list of measured writes, lines in them); built before the clock starts."""
    if case == "a":
        return b"", list(noop_chunks(n)), n
    history = 500
    setup = SERIES_SETUP + load_line(candles(history))
    if case == "b":
        return setup, list(update_chunks(n, 1_600_000_000 + 60 * history)), n
    if case == "d":
        return setup, list(update_chunks(n, 1_600_000_000 + 60 * history, int(PACED_RATE * PACED_SLICE_S))), n
    return SERIES_SETUP, [load_line(candles(n))], 1


def best_of(runs):
    """The fastest run of a case, with every run's time; memory is the highest of all runs."""
    timed = [r for r in runs if "seconds" in r]
    if not timed:
        return runs[0]
    best = dict(min(timed, key=lambda r: r["seconds"]))
    best["runs"] = [r.get("seconds") for r in runs]
    for key in ("lumora_kb", "web_kb"):
        values = [r[key] for r in runs if r.get(key) is not None]
        best[key] = max(values) if values else None
    return best


class FrameCounter:
    """Paints of Lumora's window over a fixed span, counted from X damage reports by build/frame_counter."""

    def __init__(self, lumora, env, seconds):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(lumora.proc.pid)],
                               env=env, capture_output=True, text=True).stdout.split()
        if not found:
            raise RuntimeError("Lumora's window not found for frame counting")
        self.window, self.env, self.seconds = found[-1], env, seconds

    def start(self):
        self.started = time.monotonic()
        self.proc = subprocess.Popen([FRAME_COUNTER, self.window, "%g" % self.seconds], env=self.env,
                                     stdout=subprocess.PIPE, text=True)

    def fps(self, stream_end):
        """Frames per second, or None when the stream ended before the count did."""
        out = self.proc.communicate()[0]
        if stream_end is None or stream_end < self.started + self.seconds:
            return None
        fields = dict(f.split("=", 1) for f in out.split())
        return float(fields["fps"])


def run_case(case, n, binary, env, timeout, verbose, fps_seconds, settle):
    setup, writes, lines = prepare(case, n)
    size = sum(len(w) for w in writes)
    lumora = Lumora(binary, env, None if verbose else subprocess.DEVNULL)
    counter = None
    try:
        lumora.wait_live()
        if setup:
            lumora.write(setup + probe_lines(0))
            if lumora.wait_echo(0, timeout) is None:
                raise RuntimeError("set-up not answered")
        time.sleep(settle)  # let start-up painting and loading finish before the clock starts
        if case in ("b", "d") and fps_seconds > 0 and os.access(FRAME_COUNTER, os.X_OK):
            counter = FrameCounter(lumora, env, fps_seconds)
        cpu0 = lumora.cpu()
        load0 = os.getloadavg()[0]
        t0 = time.monotonic()
        if counter:
            counter.start()
        for k, w in enumerate(writes):
            if case == "d":
                time.sleep(max(0.0, t0 + k * PACED_SLICE_S - time.monotonic()))
            lumora.write(w)
        lumora.write(probe_lines(1))
        t_written = time.monotonic()
        t1 = lumora.wait_echo(1, timeout)
        hwm, web_hwm = lumora.memory()
        cpu1 = lumora.cpu()
        alive = lumora.proc.poll() is None
        fps = counter.fps(t1) if counter else None
    finally:
        lumora.close()
    result = {"case": case, "n": n, "lines": lines, "bytes": size, "written_s": t_written - t0,
              "lumora_kb": hwm, "web_kb": web_hwm, "js_errors": len(lumora.js_errors),
              "cpu": tuple(b - a for a, b in zip(cpu0, cpu1)), "load": load0, "fps": fps,
              "fps_note": None if not counter or fps is not None else
              "stream shorter than the %g s frame count" % fps_seconds}
    if t1 is not None:
        result["lag_s"] = t1 - t_written
    if counter is None and case in ("b", "d"):
        result["fps_note"] = "frame rate not measured (%s missing or --fps-seconds 0)" % os.path.relpath(FRAME_COUNTER, ROOT)
    if t1 is None:
        result["error"] = "no echo within %d s%s" % (timeout, "" if alive else " (lumora exited)")
    else:
        result["seconds"] = t1 - t0
    return result


# --- report -----------------------------------------------------------------------------

TITLES = {
    "a": "short hide_loading lines",
    "b": "update_series_data, 20 per bar",
    "c": "set_series_data, candles in one line",
    "d": "update_series_data at 50,000/s",
}


def mb(kb):
    return "-" if kb is None else "%.0f MB" % (kb / 1024)


def table(results):
    head = "%-4s %-38s %10s %9s %10s %11s %10s %10s %6s" % (
        "case", "what", "N", "seconds", "lines/s", "us/command", "lumora", "WebProcess", "fps")
    rows = [head, "-" * len(head)]
    for r in results:
        if "seconds" in r:
            secs = "%.3f" % r["seconds"]
            rate = "%.0f" % (r["lines"] / r["seconds"]) if r["case"] != "c" else "-"
            per = "%.2f" % (r["seconds"] / r["n"] * 1e6) if r["case"] != "c" else "-"
        else:
            secs, rate, per = r["error"], "-", "-"
        fps = "-" if r.get("fps") is None else "%.1f" % r["fps"]
        rows.append("%-4s %-38s %10d %9s %10s %11s %10s %10s %6s" % (
            r["case"], TITLES[r["case"]], r["n"], secs, rate, per, mb(r["lumora_kb"]), mb(r["web_kb"]), fps))
    notes = ["", "seconds: first byte written -> the page's echo of the final probe (the fastest run when repeated).",
             "lumora / WebProcess: peak resident memory (VmHWM) of each process at the end of the case.",
             "fps: paints of the window (X damage reports, build/frame_counter) while the stream runs.",
             "d: the page keeps up when its echo comes within 0.5 s of the last slice written.",
             "Per case: bytes written and the time the pipe took them; CPU seconds used meanwhile;",
             "the machine's 1-minute load average when the case started (other work shares the cores):"]
    for r in results:
        if "cpu" not in r:
            continue
        notes.append("  %s N=%d: %.1f MB written in %.3f s; CPU lumora %.2f s, WebProcess %.2f s; load %.2f%s%s" % (
            r["case"], r["n"], r["bytes"] / 1e6, r["written_s"], r["cpu"][0], r["cpu"][1], r["load"],
            "; %d js_error records" % r["js_errors"] if r["js_errors"] else "",
            "; all runs: " + ", ".join("-" if x is None else "%.3f s" % x for x in r["runs"])
            if len(r.get("runs", [])) > 1 else ""))
    return "\n".join(rows + notes + verdicts(results))


def verdicts(results):
    """Each target of the cases that ran: met or missed, with the figure it rests on."""
    done = [r for r in results if "seconds" in r]
    out = []

    def verdict(ok, text):
        out.append("  %-6s %s" % ("met" if ok else "MISSED", text))

    def fps_verdict(r, when):
        if r.get("fps") is None:
            out.append("  %-6s %s N=%d: %s" % ("?", r["case"], r["n"], r.get("fps_note") or "frame rate not measured"))
        else:
            verdict(r["fps"] >= 30, "%s N=%d: %.1f frames/s %s, target 30" % (r["case"], r["n"], r["fps"], when))

    for r in done:
        rate = r["lines"] / r["seconds"]
        if r["case"] == "a":
            verdict(rate >= 200_000, "a N=%d: %.0f lines/s, target 200,000" % (r["n"], rate))
        elif r["case"] == "b":
            verdict(rate >= 50_000, "b N=%d: %.0f updates/s, target 50,000" % (r["n"], rate))
            fps_verdict(r, "while streaming")
        elif r["case"] == "d":
            verdict(r["lag_s"] < 0.5,
                    "d N=%d: kept up with 50,000 updates/s (%.0f/s end to end, echo %.3f s after the last slice)"
                    % (r["n"], rate, r["lag_s"]))
            fps_verdict(r, "at 50,000 updates/s")
        elif r["n"] == 1_000_000:
            verdict(r["seconds"] < 3.0, "c N=1,000,000: %.2f s to the echo, target under 3 s" % r["seconds"])
    a = sorted((r for r in done if r["case"] == "a" and r["lumora_kb"] and r["web_kb"]), key=lambda r: r["n"])
    if len(a) >= 2 and a[-1]["n"] > a[0]["n"]:
        small, big = a[0], a[-1]
        flat = big["lumora_kb"] <= 1.25 * small["lumora_kb"] and big["web_kb"] <= 1.25 * small["web_kb"]
        verdict(flat, "a peak memory flat (within 25%%) from N=%d to N=%d: lumora %s -> %s, WebProcess %s -> %s" % (
            small["n"], big["n"], mb(small["lumora_kb"]), mb(big["lumora_kb"]), mb(small["web_kb"]), mb(big["web_kb"])))
    return ["", "Targets:"] + out if out else []


def machine():
    cpu = platform.processor() or ""
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), cpu)
    except OSError:
        pass
    try:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True,
                                text=True).stdout.strip()
        if subprocess.run(["git", "status", "--porcelain", "--untracked-files=no"], cwd=ROOT,
                          capture_output=True, text=True).stdout.strip():
            commit += " with uncommitted changes in the tree"
    except OSError:
        commit = "?"
    return "%s, %d cores, %s, commit %s" % (cpu, os.cpu_count() or 0, platform.platform(), commit)


def parse_cases(specs, quick):
    sizes = dict(QUICK_SIZES if quick else FULL_SIZES)
    if specs:
        sizes = {}
        for spec in specs:
            case, _, ns = spec.partition("=")
            if case not in TITLES:
                raise SystemExit("unknown case %r (a, b, c or d)" % case)
            sizes[case] = [int(x) for x in ns.split(",")] if ns else (QUICK_SIZES if quick else FULL_SIZES)[case]
    return [(c, n) for c in sorted(sizes) for n in sizes[c]]


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--lumora", default=DEFAULT_BINARY)
    p.add_argument("--case", action="append", help="CASE or CASE=N[,N...], e.g. a=200000 (repeatable)")
    p.add_argument("--quick", action="store_true", help="small sizes, for a smoke run")
    p.add_argument("--timeout", type=int, default=600, help="seconds to wait for one case's echo")
    p.add_argument("--out", default=DEFAULT_OUT, help="where to write the table ('-' for nowhere)")
    p.add_argument("--repeat", type=int, default=1,
                   help="runs per case; the fastest is reported (the one least disturbed by other work)")
    p.add_argument("--settle", type=float, default=1.0,
                   help="seconds to wait after start-up and set-up before the clock starts")
    p.add_argument("--fps-seconds", type=float, default=2.0,
                   help="cases b and d: count the window's paints over this many seconds from the first byte")
    p.add_argument("--verbose", action="store_true", help="let lumora's stderr through")
    args = p.parse_args(argv)
    if not os.access(args.lumora, os.X_OK):
        raise SystemExit("%s is missing; build it first" % args.lumora)
    cases = parse_cases(args.case, args.quick)

    env = dict(os.environ)
    xvfb = None
    if not env.get("DISPLAY"):
        xvfb, env["DISPLAY"] = start_xvfb()
    results = []
    try:
        for case, n in cases:
            runs = []
            for k in range(args.repeat):
                print("running %s N=%d (%d of %d) ..." % (case, n, k + 1, args.repeat), file=sys.stderr, flush=True)
                try:
                    runs.append(run_case(case, n, args.lumora, env, args.timeout, args.verbose, args.fps_seconds,
                                         args.settle))
                except RuntimeError as e:
                    runs.append({"case": case, "n": n, "lines": 0, "bytes": 0, "written_s": 0.0,
                                 "lumora_kb": None, "web_kb": None, "js_errors": 0, "error": str(e)})
            results.append(best_of(runs))
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
    text = "\n".join(["Lumora throughput, %s" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
                      machine(), "", table(results)])
    print(text)
    if args.out != "-":
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w") as f:
            f.write(text + "\n")
    return 0 if all("seconds" in r for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
