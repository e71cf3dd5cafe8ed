#!/usr/bin/env python3
"""Where a full load's memory goes: one set_series_data of N candles into a fresh Lumora,
with the web process' resident memory sampled every 5 ms from the line's first byte until
1.5 s after the page's answer.

Per build and round: the peak above the memory before the line (VmHWM), what is left
1.5 s after the answer (what the load keeps, with what the collector has not yet given
back), and the seconds to the page's answer. Several builds are measured in turn, one
round of each, so that they see the same machine; best and median per build.

    python3 bench/load_memory.py --lumora build/lumora --lumora /tmp/main-tree/build/lumora --rounds 3
    python3 bench/load_memory.py --bars 10000000 --rounds 1 --trace   # with the timeline
"""

import argparse
import os
import statistics
import threading
import time

from throughput import ROOT, SERIES_SETUP, Measured, candles, load_line, read_status_kb, write_report
import lumora  # noqa: E402

DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "full_load_memory.txt")
SAMPLE_S = 0.005
SETTLE_S = 1.5


def one_load(binary, display, line, timeout):
    """MB above the memory before the line: the peak, and what is left SETTLE_S after the
    answer; seconds to the answer; the sampled timeline as (seconds, MB)."""
    subject = Measured(binary, display, verbose=False)
    app = subject.app
    try:
        web = subject.settled(SERIES_SETUP, timeout)
        before = read_status_kb(web, "VmRSS")
        samples = []
        done = threading.Event()

        def sample():
            started = time.monotonic()
            while not done.is_set():
                samples.append((time.monotonic() - started, (read_status_kb(web, "VmRSS") - before) / 1024))
                time.sleep(SAMPLE_S)

        sampler = threading.Thread(target=sample)
        sampler.start()
        t0 = time.monotonic()
        try:
            app.send_raw(line)
            app.flush(timeout)
            app.wait_idle(timeout)
            answered = time.monotonic() - t0
            time.sleep(SETTLE_S)
        finally:
            done.set()
            sampler.join()
        if subject.js_errors:
            raise RuntimeError("js_error records: %s" % subject.js_errors[:3])
        return {"peak": (read_status_kb(web, "VmHWM") - before) / 1024, "left": samples[-1][1],
                "answered": answered, "timeline": samples}
    finally:
        subject.close()


def best_median(values):
    return "%8.0f %8.0f" % (min(values), statistics.median(values))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lumora", action="append", help="a build to measure (repeat for several)")
    parser.add_argument("--bars", type=int, default=1_000_000)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--trace", action="store_true", help="add each load's timeline, every 0.1 s")
    parser.add_argument("--out", default=DEFAULT_OUT, help="where to write the report ('-' for nowhere)")
    args = parser.parse_args(argv)
    binaries = args.lumora or [os.path.join(ROOT, "build", "lumora")]
    line = load_line(candles(args.bars))
    runs = {binary: [] for binary in binaries}
    loads = []
    with lumora.display_if_needed() as display:
        for _ in range(args.rounds):
            for binary in binaries:
                loads.append(os.getloadavg()[0])
                runs[binary].append(one_load(binary, display, line, args.timeout))

    body = ["One set_series_data of {:,} candles ({:.0f} MB), {} round(s), the builds in turn.".format(
                args.bars, len(line) / 1e6, args.rounds),
            "MB above the web process' memory before the line; best and median.", ""]
    for binary in binaries:
        got = runs[binary]
        body += ["  " + binary,
                 "    peak                                    %s" % best_median([r["peak"] for r in got]),
                 "    left %.1f s after the answer             %s" % (SETTLE_S, best_median([r["left"] for r in got])),
                 "    seconds to the page's answer            %8.2f %8.2f" % (
                     min(r["answered"] for r in got), statistics.median(r["answered"] for r in got)),
                 "    each round: peak %s MB; answered in %s s" % (
                     ", ".join("%.0f" % r["peak"] for r in got), ", ".join("%.2f" % r["answered"] for r in got))]
        if args.trace:
            for number, run in enumerate(got, 1):
                shown, last = [], -1.0
                for t, mb in run["timeline"]:
                    if t - last >= 0.1:
                        shown.append("%.1f:%.0f" % (t, mb))
                        last = t
                body.append("    round %d timeline (s:MB): %s" % (number, " ".join(shown)))
    body += ["", "Machine load (1-minute average) before each load: %s" % ", ".join("%.2f" % x for x in loads)]
    return write_report("Lumora full-load memory", "\n".join(body), args.out)


if __name__ == "__main__":
    raise SystemExit(main())
