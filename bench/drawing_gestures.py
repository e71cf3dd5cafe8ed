#!/usr/bin/env python3
"""Drawings at a back-tester's scale: frames painted while a user drags and wheel-zooms a
chart that carries thousands of drawings, beside the same chart without them, and the
web process' memory per drawing.

One chart of 20,000 candles (bench/throughput.py's scroll cases q, r, s and qp build it),
in Lumora:
  none        no drawings
  boxes       10,000 boxes, each with a label
  lines       5,000 line tools: trend lines, rays and Fibonacci retracements in turn,
              the lines and rays labelled
  positions   1,000 position tools with their cards
spread evenly over all the bars, so that a view holds a few dozen of them (and every ray
that starts before it). The gestures are bench/gestures.py's, played through the X
server by build/pointer_gesture and counted by build/frame_counter.

Per case and gesture: frames/s while it lasts (X damage reports), and the web process' CPU
time meanwhile, in all and per frame. Memory: the web process' least resident size over
eight idle seconds after the set-up is painted (what the drawings keep), and its peak
(VmHWM) at the end of the gestures (what they cost at their worst, garbage not yet
collected included), each less the same figure of the chart without
drawings in the same round, per drawing. Each round runs every case, reversing the order
every other round; ratios are taken within a round, and their best and median over the
rounds reported with the machine's load. Goals: frames/s with drawings at least 0.8 of
the chart without them; at most 2 KB per box or line tool and 10 KB per position tool.

    python3 bench/drawing_gestures.py                  # three rounds, into bench/results/drawing_gestures.txt
    python3 bench/drawing_gestures.py --cases none,lines --rounds 1 --out -
"""

import os
import sys
import time

from throughput import ROOT, SCALE_DRAWINGS, read_status_kb, scale_setup, write_report
from gestures import GESTURES, LumoraSubject, arguments, best_median, figure_row, perform, rounds_load_line
import lumora  # noqa: E402

DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "drawing_gestures.txt")
START = 1_600_000_000
# Case -> throughput.py's scroll case that builds its chart.
CASES = {"none": "qp", "boxes": "q", "lines": "r", "positions": "s"}
GOALS_KB = {"boxes": 2.0, "lines": 2.0, "positions": 10.0}
FPS_GOAL = 0.8
# After the set-up the resident size is read this often for this long, and the least
# taken: the garbage of the set-up is let go when the engine collects, which it does at
# a time of its own while the page is idle.
IDLE_SAMPLES, IDLE_STEP_S = 32, 0.25


def run_case(binary, display, case, timeout):
    subject = LumoraSubject(binary, display, "single", timeout, setup=scale_setup(CASES[case], START))
    try:
        web = subject.measured.web_processes()
        resident = None
        for _ in range(IDLE_SAMPLES):
            time.sleep(IDLE_STEP_S)
            now = max(read_status_kb(p, "VmRSS") or 0 for p in web)
            resident = now if resident is None else min(resident, now)
        got = {"%s_%s" % (kind, key): value for kind in GESTURES
               for key, value in perform(subject, display, kind).items()}
        got["resident_kb"] = resident
        got["peak_kb"] = max(read_status_kb(p, "VmHWM") or 0 for p in subject.measured.web_processes())
        if subject.measured.js_errors:
            raise RuntimeError("js_error records: %s" % subject.measured.js_errors[:3])
        return got
    finally:
        subject.close()


def report(rounds, cases):
    lines = ["  %-66s %8s %8s" % ("figure", "best", "median")]

    def row(label, values, fmt, higher_is_better):
        lines.append(figure_row(label, values, fmt, higher_is_better))

    verdicts = []
    for case in cases:
        for kind in GESTURES:
            row("%s, %s: frames/s" % (case, kind), [r[case]["%s_fps" % kind] for r in rounds], "%.1f", True)
        for kind in GESTURES:
            row("%s, %s: web process CPU ms a frame" % (case, kind),
                [r[case]["%s_cpu_ms_per_frame" % kind] for r in rounds], "%.0f", False)
        for kind in GESTURES:
            row("%s, %s: web process CPU s during the gesture" % (case, kind),
                [r[case]["%s_cpu_s" % kind] for r in rounds], "%.2f", False)
        row("%s: web process resident when idle after set-up, MB" % case,
            [r[case]["resident_kb"] / 1024 for r in rounds], "%.0f", False)
        row("%s: web process peak after the gestures, MB" % case, [r[case]["peak_kb"] / 1024 for r in rounds],
            "%.0f", False)
        lines.append("")
        if case == "none" or "none" not in cases:
            continue
        count = SCALE_DRAWINGS[CASES[case]][1]
        for kind in GESTURES:
            ratios = [r[case]["%s_fps" % kind] / r["none"]["%s_fps" % kind]
                      for r in rounds if r["none"]["%s_fps" % kind]]
            best, median = best_median(ratios, True)
            if median is not None:
                verdicts.append("  %-6s %s, %s: frames/s with / without drawings: best %.2f, median %.2f (goal >= %.1f)"
                                % ("met" if median >= FPS_GOAL else "MISSED", case, kind, best, median, FPS_GOAL))
        for key, what in (("resident_kb", "resident when idle after set-up"), ("peak_kb", "peak after the gestures")):
            per = [(r[case][key] - r["none"][key]) / count for r in rounds]
            best, median = best_median(per, False)
            verdicts.append("  %-6s %s: %s, KB a drawing above the chart without them: best %.2f, median %.2f"
                            " (goal <= %g)" % ("met" if median <= GOALS_KB[case] else "MISSED", case, what, best,
                                               median, GOALS_KB[case]))
    lines += ["Goals (within each round; best and median over the rounds):"] + verdicts + ["", rounds_load_line(rounds)]
    return "\n".join(lines)


def main(argv=None):
    args, cases = arguments(argv, __doc__.split("\n")[0], list(CASES), DEFAULT_OUT)
    rounds = []
    with lumora.display_if_needed() as display:
        for k in range(args.rounds):
            print("round %d of %d ..." % (k + 1, args.rounds), file=sys.stderr, flush=True)
            got = {"load": os.getloadavg()[0]}
            for case in (cases if k % 2 == 0 else cases[::-1]):
                got[case] = run_case(args.lumora, display, case, args.timeout)
                print("  %s %s" % (case, got[case]), file=sys.stderr, flush=True)
            rounds.append(got)
    write_report("Lumora drawings at scale, gestures and memory", report(rounds, cases), args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
