#!/usr/bin/env python3
"""Series-creation benchmark: how long creating line series takes as their number grows.

Creates line series (three points each) spread over the four charts in chunks of 250,
waiting for the page's echo after each chunk, and reports the time per series of each
chunk. Creation is linear when the last chunk's time per series stays close to the
first's. The largest count is also cleared with clear_all_series on every chart (timed
from the moment the charts have painted the series, so that the paint the creation left
behind is not counted as the clear's), and created once more in one go (every chunk written, one echo waited for), as a
controller that sets up all its series at once does.

    python3 bench/series_creation.py                 # N = 500, 2000 and 10000
    python3 bench/series_creation.py --counts 2000   # one count
Writes the table to bench/results/series_creation.txt (--out to change, --out - for none).
"""

import argparse
import datetime
import os
import statistics
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]

# The throughput benchmark's helpers; importing it also puts this checkout's client library
# on the path.
from throughput import compact, machine  # noqa: E402
import lumora  # noqa: E402

CHUNK = 250
TARGET_10K_SECONDS = 10.0
TARGET_CLEAR_SECONDS = 1.0
# Creation counts as linear when the last chunk costs at most this much more per series
# than the first.
LINEAR_FACTOR = 2.0



def chunk_lines(first, count):
    lines = []
    for n in range(first, first + count):
        chart = f"chart-{n % 4}"
        sid = f"s{n}"
        lines.append(compact({"action": "create_line_series", "chartId": chart, "id": sid, "name": sid,
                              "options": {"color": "#%06x" % (n * 2654435761 % 0xFFFFFF), "lineWidth": 1}}))
        lines.append(compact({"action": "set_series_data", "chartId": chart, "id": sid,
                              "data": [{"time": 1_700_000_000 + 60 * t, "value": 100 + n % 50 + t} for t in range(3)]}))
    return "\n".join(lines) + "\n"


def run(count, display, in_one_go=False):
    """Seconds per chunk of CHUNK series (one figure in one go), then seconds for clearing
    all four charts."""
    with lumora.Lumora(display=display, capture_stderr=True) as app:
        try:
            app.layout("2x2")
            app.wait_idle()
            texts = [chunk_lines(first, min(CHUNK, count - first)) for first in range(0, count, CHUNK)]
            if in_one_go:
                texts = ["".join(texts)]
            chunks = []
            for text in texts:
                start = time.monotonic()
                app.send_raw(text)
                app.wait_idle(timeout=600)
                chunks.append(time.monotonic() - start)
            # The page answers an echo in its next command pass, after the paint that the
            # pass before it asked for.
            app.wait_idle(timeout=600)
            start = time.monotonic()
            for chart in range(4):
                app.chart(chart).clear_all_series()
            app.wait_idle(timeout=600)
            return chunks, time.monotonic() - start
        finally:
            app.terminate()


def report(results, one_go, out, start_load):
    lines = [f"Lumora series creation, {datetime.datetime.now():%Y-%m-%d %H:%M}",
             machine(), f"load average (1, 5, 15 min) at the start: {', '.join(f'{v:.2f}' for v in start_load)}; "
             f"at the end: {', '.join(f'{v:.2f}' for v in os.getloadavg())}", "",
             f"{'N':>6} {'seconds':>9} {'ms/series':>10} {'first chunk':>12} {'last chunk':>11} {'clear s':>8}",
             "-" * 62]
    verdicts = []
    for count, runs in results.items():
        best = min(runs, key=lambda r: sum(r[0]))
        chunks, clear = best
        total = sum(chunks)
        first = chunks[0] / CHUNK * 1000
        last = chunks[-1] / CHUNK * 1000
        lines.append(f"{count:>6} {total:>9.2f} {total / count * 1000:>10.3f} {first:>9.3f} ms {last:>8.3f} ms "
                     f"{clear:>8.3f}")
        totals = [sum(r[0]) for r in runs]
        clears = [r[1] for r in runs]
        if len(runs) > 1:
            lines.append(f"{'':>6} all runs: {', '.join(f'{t:.2f} s' for t in totals)}; "
                         f"median {statistics.median(totals):.2f} s")
            lines.append(f"{'':>6} clear: {', '.join(f'{t:.2f} s' for t in clears)}; "
                         f"best {min(clears):.2f} s, median {statistics.median(clears):.2f} s")
        verdicts.append(("met" if last <= first * LINEAR_FACTOR else "MISSED",
                         f"N={count}: last chunk {last:.3f} ms/series against {first:.3f} in the first "
                         f"(linear within {LINEAR_FACTOR}x)"))
        if count >= 10_000:
            verdicts.append(("met" if total < TARGET_10K_SECONDS else "MISSED",
                             f"N={count}: created in {total:.2f} s, target under {TARGET_10K_SECONDS:.0f} s"))
            verdicts.append(("met" if clear < TARGET_CLEAR_SECONDS else "MISSED",
                             f"N={count}: clear_all_series on four charts {clear:.3f} s, target under 1 s"))
    if one_go:
        count = max(results)
        totals = [r[0][0] for r in one_go]
        clears = [r[1] for r in one_go]
        lines += ["", f"N={count} in one go: created {min(totals):.2f} s best, {statistics.median(totals):.2f} s median "
                  f"(runs {', '.join(f'{t:.2f}' for t in totals)}); cleared {min(clears):.2f} s best, "
                  f"{statistics.median(clears):.2f} s median"]
        if count >= 10_000:
            verdicts.append(("met" if min(totals) < TARGET_10K_SECONDS else "MISSED",
                             f"N={count} in one go: created in {min(totals):.2f} s, target under "
                             f"{TARGET_10K_SECONDS:.0f} s"))
    lines += ["", f"Chunks of {CHUNK} line series of three points, spread over the four charts of a 2x2 layout;",
              "each chunk's time runs from its first byte written to the page's echo after it;",
              "the clear runs from its first byte, once the charts have painted, to the page's echo after it.",
              "The fastest run per count is shown.", "", "Targets:"]
    lines += [f"  {verdict:<6} {text}" for verdict, text in verdicts]
    text = "\n".join(lines) + "\n"
    print(text)
    if out != "-":
        Path(out).write_text(text)



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--counts", type=int, nargs="+", default=[500, 2000, 10_000])
    parser.add_argument("--runs", type=int, default=3, help="runs per count, interleaved")
    parser.add_argument("--out", default=str(REPO / "bench" / "results" / "series_creation.txt"))
    args = parser.parse_args()
    results = {count: [] for count in args.counts}
    one_go = []
    start_load = os.getloadavg()
    with lumora.display_if_needed() as display:
        for _ in range(args.runs):
            for count in args.counts:
                results[count].append(run(count, display))
                chunks = results[count][-1][0]
                print(f"N={count}: {sum(chunks):.2f} s, clear {results[count][-1][1]:.2f} s, load {os.getloadavg()[0]:.2f}; chunks " + " ".join(f"{c:.2f}" for c in chunks),
                      file=sys.stderr)
            one_go.append(run(max(args.counts), display, in_one_go=True))
            print(f"N={max(args.counts)} in one go: {one_go[-1][0][0]:.2f} s, clear {one_go[-1][1]:.2f} s", file=sys.stderr)
    report(results, one_go, args.out, start_load)


if __name__ == "__main__":
    main()
