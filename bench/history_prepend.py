#!/usr/bin/env python3
"""Older history put before a long series, beside new bars put after it, in Lumora.

Into one series of 1,000,000 candles, each round measures, end to end (first byte to the
page's answer to an echo after it, which comes after the paint):

  prepend  one prepend_series_data of 10,000 older candles;
  append   10,000 update_series_data lines, each a new bar after the last;
  reload   one set_series_data of the whole series with those 10,000 older candles in
           front: what loading older history cost without prepend_series_data.

The three run in the same Lumora, in an order that alternates between rounds, so that
other work on the machine slows a round rather than one side of a comparison; the ratios
are taken within a round and reported as best and median. Goal: a prepend costs about
what the appends cost (at most 1.5 times), and far less than the reload.

    python3 bench/history_prepend.py               # three rounds, into bench/results/history_prepend.txt
    python3 bench/history_prepend.py --rounds 5 --out -
"""

import argparse
import os
import statistics
import sys
import time

# The throughput benchmark's helpers; importing it also puts this checkout's client
# library on the path.
from throughput import ROOT, SERIES_SETUP, Measured, candles, load_line, write_report
import lumora  # noqa: E402

DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "history_prepend.txt")
START = 1_600_000_000
SERIES_BARS = 1_000_000
NEW_BARS = 10_000
GOAL_PREPEND_OVER_APPEND = 1.5


def prepend_line(first_time):
    older = candles(NEW_BARS, start=first_time - 60 * NEW_BARS)
    return b'{"action":"prepend_series_data","chartId":"chart-0","id":"bench","data":[' + b",".join(older) + b"]}\n"


def append_lines(after_time):
    bars = candles(NEW_BARS, start=after_time + 60)
    return b"".join(b'{"action":"update_series_data","chartId":"chart-0","id":"bench","data":%s}\n' % bar
                    for bar in bars)


def timed(app, text, timeout):
    t0 = time.monotonic()
    app.send_raw(text)
    app.flush(timeout)
    app.wait_idle(timeout)
    return time.monotonic() - t0


def one_round(binary, display, timeout, prepend_first):
    subject = Measured(binary, display, verbose=False)
    app = subject.app
    try:
        app.send_raw(SERIES_SETUP, load_line(candles(SERIES_BARS, start=START)))
        app.wait_idle(timeout)
        first, last = START, START + 60 * (SERIES_BARS - 1)
        got = {}
        for case in (("prepend", "append") if prepend_first else ("append", "prepend")):
            if case == "prepend":
                got["prepend"] = timed(app, prepend_line(first), timeout)
                first -= 60 * NEW_BARS
            else:
                got["append"] = timed(app, append_lines(last), timeout)
                last += 60 * NEW_BARS
        # The reload puts another 10,000 older candles in front of all the series has now.
        everything = candles((last - first) // 60 + 1 + NEW_BARS, start=first - 60 * NEW_BARS)
        got["reload"] = timed(app, load_line(everything), timeout)
        if subject.js_errors:
            raise RuntimeError("js_error records: %s" % subject.js_errors[:3])
        got["load"] = os.getloadavg()[0]
        return got
    finally:
        subject.close()


def report(rounds):
    def best_median(values):
        return min(values), statistics.median(values)

    lines = ["%d rounds; seconds end to end, best and median" % len(rounds), ""]
    for case, label in (("prepend", "prepend_series_data, 10,000 older candles"),
                        ("append", "10,000 update_series_data lines, each a new bar"),
                        ("reload", "set_series_data of all 1,020,000 candles")):
        best, median = best_median([r[case] for r in rounds])
        lines.append("  %-50s %8.3f %8.3f" % (label, best, median))
    lines.append("  %-50s %s" % ("machine load (1 min) per round", " ".join("%.1f" % r["load"] for r in rounds)))
    lines.append("")
    over_append = [r["prepend"] / r["append"] for r in rounds]
    over_reload = [r["prepend"] / r["reload"] for r in rounds]
    best, median = best_median(over_append)
    lines.append("  %-6s prepend / append: best %.2f, median %.2f (goal <= %.1f)" % (
        "ok" if median <= GOAL_PREPEND_OVER_APPEND else "FAIL", best, median, GOAL_PREPEND_OVER_APPEND))
    best, median = best_median(over_reload)
    lines.append("  %-6s prepend / reload: best %.3f, median %.3f" % ("", best, median))
    return "\n".join(lines)


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lumora", default=os.path.join(ROOT, "build", "lumora"))
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--timeout", type=float, default=600.0)
    p.add_argument("--out", default=None, help="the report's file ('-': standard output only)")
    args = p.parse_args(argv)
    rounds = []
    with lumora.display_if_needed() as display:
        for k in range(args.rounds):
            print("round %d of %d ..." % (k + 1, args.rounds), file=sys.stderr, flush=True)
            rounds.append(one_round(args.lumora, display, args.timeout, prepend_first=k % 2 == 0))
    return write_report("Lumora history on demand", report(rounds), args.out or DEFAULT_OUT)


if __name__ == "__main__":
    sys.exit(main())
