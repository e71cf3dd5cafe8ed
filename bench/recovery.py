#!/usr/bin/env python3
"""How long a page whose web process was killed takes to show its charts again, beside
how long the same state took to load the first time.

Each round starts two fresh Lumoras (on a private Xvfb when DISPLAY is unset):
  first load   writes a candlestick series, one set_series_data of N candles and U
               update_series_data lines, T to a bar (the last revises each bar T - 1
               times), then take_screenshot: the clock runs from the first byte written
               until the screenshot comes back. Then the web process is killed (SIGKILL,
               from here): the clock runs from the kill until the screenshot asked for
               right after it comes back, the page restored and drawn (and the time the
               host's INFO record gives, from the end of the process to the replay run).
  state load   writes only the lines that define the state the first ends in (the
               series, the load and each bar's last revision) and takes a screenshot,
               timed as the first load: the same state, loaded the first time.
Goal: recovery at most 1.5 x the state load. Rounds are interleaved (first load and
recovery, then state load); best and median of each are reported, with the machine's
load average when each round started.

    python3 bench/recovery.py                       # N=1,000,000 U=200,000 T=10, three rounds
    python3 bench/recovery.py --candles 100000 --updates 20000 --repeat 1
"""

import argparse
import datetime
import os
import re
import signal
import statistics
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "python"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import lumora  # noqa: E402
from throughput import SERIES_SETUP, candles, descendants, load_line, machine, process_name  # noqa: E402

DEFAULT_BINARY = os.path.join(ROOT, "build", "lumora")
DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "recovery.txt")
START = 1_600_000_000
GOAL = 1.5


def update_lines(candle_count, updates, ticks):
    """(every update line, the last revision of each bar): bars after the loaded ones."""
    every, last = [], []
    for k in range(updates):
        bar = candle_count + k // ticks
        o = 100.0 + (bar % 50) * 0.1
        c = o + ((k % ticks) - ticks / 2) * 0.05
        line = (b'{"action":"update_series_data","chartId":"chart-0","id":"bench","data":'
                b'{"time":%d,"open":%.2f,"high":%.2f,"low":%.2f,"close":%.2f}}\n'
                % (START + 60 * bar, o, max(o, c) + 0.1, min(o, c) - 0.1, c))
        every.append(line)
        if k % ticks == ticks - 1 or k == updates - 1:
            last.append(line)
    return every, last


def web_process(pid):
    return next(p for p in descendants(pid) if process_name(p).startswith("WebKitWebProcess"))


class Restored:
    """The host's INFO record that the page is restored: the time it gives, in seconds."""

    PATTERN = re.compile(rb'"message":"the page is restored: \d+ lines replayed in (\d+) ms"')

    def __init__(self):
        self.seconds = None
        self._event = threading.Event()

    def __call__(self, line):
        found = self.PATTERN.search(line)
        if found and self.seconds is None:
            self.seconds = int(found[1]) / 1000
            self._event.set()

    def wait(self, timeout):
        if not self._event.wait(timeout):
            raise TimeoutError("the page was not restored")
        return self.seconds


def timed_load(app, lines, timeout):
    """Seconds from the first byte of `lines` written until a screenshot after them comes back."""
    started = time.monotonic()
    app.send_raw(b"".join(lines))
    app.chart(0).screenshot(timeout)
    return time.monotonic() - started


def one_round(binary, display, load, every, last, timeout):
    restored = Restored()
    app = lumora.Lumora(binary, display=display, capture_stderr=True, ready_timeout=60, trace=restored)
    try:
        app.wait_idle(60)
        first = timed_load(app, [SERIES_SETUP, load, *every], timeout)
        killed = time.monotonic()
        os.kill(web_process(app.process.pid), signal.SIGKILL)
        app.chart(0).screenshot(timeout)
        recovery = time.monotonic() - killed
        info = restored.wait(timeout)
    finally:
        app.terminate()
    app = lumora.Lumora(binary, display=display, capture_stderr=True, ready_timeout=60)
    try:
        app.wait_idle(60)
        state = timed_load(app, [SERIES_SETUP, load, *last], timeout)
    finally:
        app.terminate()
    return {"first": first, "recovery": recovery, "info": info, "state": state}


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--lumora", default=DEFAULT_BINARY)
    p.add_argument("--candles", type=int, default=1_000_000)
    p.add_argument("--updates", type=int, default=200_000)
    p.add_argument("--ticks", type=int, default=10, help="updates to a bar")
    p.add_argument("--repeat", type=int, default=3)
    p.add_argument("--timeout", type=float, default=600)
    p.add_argument("--out", default=DEFAULT_OUT, help="where to write the report ('-' for nowhere)")
    args = p.parse_args(argv)

    load = load_line(candles(args.candles, START))
    every, last = update_lines(args.candles, args.updates, args.ticks)
    rounds = []
    with lumora.display_if_needed() as display:
        for k in range(args.repeat):
            loadavg = os.getloadavg()[0]
            print("round %d of %d (load %.1f) ..." % (k + 1, args.repeat, loadavg), file=sys.stderr, flush=True)
            rounds.append({**one_round(args.lumora, display, load, every, last, args.timeout), "load": loadavg})

    def figures(key):
        values = [r[key] for r in rounds]
        return min(values), statistics.median(values)

    rows = [("first load (every line)", "first"), ("state load (lines that define it)", "state"),
            ("recovery: kill -> screenshot back", "recovery"), ("recovery: the INFO record's time", "info")]
    out = ["Lumora recovery, %s" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), machine(), "",
           "%d candles in one line (%.1f MB), %d updates, %d to a bar (%d lines define the state)"
           % (args.candles, len(load) / 1e6, args.updates, args.ticks, len(last) + 2), "",
           "%-36s %8s %8s   runs" % ("", "best s", "median s")]
    for title, key in rows:
        best, median = figures(key)
        out.append("%-36s %8.2f %8.2f   %s" % (title, best, median, " ".join("%.2f" % r[key] for r in rounds)))
    ratios = [r["recovery"] / r["state"] for r in rounds]
    out += ["", "recovery / state load, per round: %s; best %.2f, median %.2f (goal: at most %.1f) -> %s"
            % (" ".join("%.2f" % x for x in ratios), min(ratios), statistics.median(ratios), GOAL,
               "met" if statistics.median(ratios) <= GOAL else "NOT met"),
            "load average (1 min) at each round's start: %s" % " ".join("%.1f" % r["load"] for r in rounds)]
    text = "\n".join(out)
    print(text)
    if args.out != "-":
        with open(args.out, "w") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
