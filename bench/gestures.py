#!/usr/bin/env python3
"""Gestures: frames painted while a user drags and wheel-zooms a chart, Lumora beside the
chart toolkit alone in a plain page of the same engine.

The pointer is real: build/pointer_gesture presses, moves and wheels in the window
through the X server, at a steady pace, and build/frame_counter counts the window's
paints there (X damage reports), so that the figure holds everything between the hand
and the screen: the engine's event handling, the page's script, its painting and the
compositing.

Cases, each in Lumora and in plain pages (bench/plain_page.mjs gestures: our build of
the toolkit alone, in MiniBrowser, in a viewport as large as Lumora's window, the charts
at Lumora's sizes). The plain page runs twice: painted as the engine paints by default,
and, where there is no GPU render node, painted as Lumora paints there, without
accelerated compositing (src/shell/painting_mode.hpp); the goal is set against the
latter, the same engine painting the same way, so that the ratio shows what Lumora's
page adds:
  100, 100000, 1000000   one chart of that many candles
  2x2                    four charts of 10,000 candles with volume and a moving average;
                         in Lumora also the execution, positions and trend panels shown
                         and filled, and the legends
Gestures, on the first chart, each about 3 s:
  drag   the left button held while the pointer swings left and right across the chart,
         a step every 10 ms
  wheel  a wheel notch every 30 ms, zooming in, out and in again

Per gesture: frames/s while it lasts, how long the window goes on painting after its
last event (the tail), and the web process' CPU time per frame. Each round runs every
case in Lumora and in the plain pages in turn, reversing the order every other round;
ratios are taken within a round, and their best and median over the rounds reported
with the machine's load. Goal: Lumora's frames/s at least the plain page's, and its tail
no longer.

    python3 bench/gestures.py                      # three rounds, into bench/results/gestures.txt
    python3 bench/gestures.py --cases 100,2x2 --rounds 1 --out -
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

from throughput import (FRAME_COUNTER, ROOT, SERIES_SETUP, Measured, candles, compact, cpu_seconds, descendants,
                        display_env, load_line, process_name, write_report)
import lumora  # noqa: E402

PLAIN_PAGE = os.path.join(ROOT, "bench", "plain_page.mjs")
POINTER_GESTURE = os.path.join(ROOT, "build", "pointer_gesture")
DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "gestures.txt")
CASES = ("100", "100000", "1000000", "2x2")
GESTURES = ("drag", "wheel")
GRID_BARS = 10_000  # per chart in the 2x2 case
START = 1_600_000_000

DRAG_STEP_MS = 10
DRAG_SWEEP_STEPS = 70  # steps from the middle to one side
DRAG_SWING = 0.2  # of the chart's width, each side of the middle
WHEEL_STEP_MS = 30
WHEEL_NOTCHES = (25, 50, 25)  # in, out, in
SETTLE_S = 0.7  # after the pointer enters, before a gesture
TAIL_WINDOW_S = 2.0  # how long paints are watched for after a gesture


# --- the two subjects -------------------------------------------------------------------

def volume_line(chart, series_id, bars):
    volume = [{"time": START + 60 * k, "volume": 1000 + (k % 70) * 10, "open": 0, "close": 1 if k % 3 else -1}
              for k in range(bars)]
    return compact({"action": "set_volume_data", "chartId": chart, "id": series_id, "data": volume}) + "\n"


def grid_setup():
    """The 2x2 case in Lumora: four charts as the demo fills them, panels and legends shown."""
    text = compact({"action": "set_layout", "layout": "2x2"}) + "\n"
    bars = candles(GRID_BARS, start=START)
    for n in range(4):
        chart, series_id = "chart-%d" % n, "bench-%d" % n
        text += compact({"action": "create_candlestick_series", "chartId": chart, "id": series_id,
                         "name": "BENCH %d" % n, "options": {}}) + "\n"
        text += (b'{"action":"set_series_data","chartId":"%s","id":"%s","data":[' % (chart.encode(), series_id.encode())
                 + b",".join(bars) + b"]}\n").decode()
        text += volume_line(chart, series_id, GRID_BARS)
        sma = "sma-%d" % n
        text += compact({"action": "create_line_series", "chartId": chart, "id": sma, "name": "SMA 20",
                         "options": {"color": "#2962ff", "lineWidth": 2}}) + "\n"
        closes = [{"time": START + 60 * k, "value": round(100 + (k % 50) * 0.1 - 0.5, 2)} for k in range(GRID_BARS)]
        text += compact({"action": "set_series_data", "chartId": chart, "id": sma, "data": closes}) + "\n"
    position = {"side": "buy", "qty": 1, "entry": 100.0, "price": 101.5, "tp": 105.0, "sl": 95.0, "pnl": 1.5}
    trade = {"side": "sell", "qty": 2, "entry": 102.0, "exit": 101.0, "pnl": 2.0}
    for command in ({"action": "set_trading_visibility", "data": {"visible": True}},
                    {"action": "update_positions", "data": [position] * 3},
                    {"action": "update_history", "data": [trade] * 5},
                    {"action": "update_trend", "data": {"M1": "up", "M5": "down", "H1": "neutral", "D1": "up"}},
                    {"action": "set_legend_visibility", "data": {"visible": True}}):
        text += compact(command) + "\n"
    return text.encode()


def lumora_cells(case):
    """Lumora's chart cells in its window: below the 32 px title bar, 4 px apart."""
    width, height, bar, gap = 1400, 900, 32, 4
    if case != "2x2":
        return [{"left": 0, "top": bar, "width": width, "height": height - bar}]
    w, h = (width - gap) / 2, (height - bar - gap) / 2
    return [{"left": c * (w + gap), "top": bar + r * (h + gap), "width": w, "height": h} for r in (0, 1) for c in (0, 1)]


class LumoraSubject:
    """Lumora showing `case`; `setup`, when given, is sent in place of the case's own (one chart)."""

    def __init__(self, binary, display, case, timeout, setup=None):
        self.measured = Measured(binary, display, verbose=False)
        app = self.measured.app
        if setup is None:
            setup = grid_setup() if case == "2x2" else SERIES_SETUP + load_line(candles(int(case)))
        app.send_raw(setup)
        app.wait_idle(timeout)
        if self.measured.js_errors:
            raise RuntimeError("js_error records: %s" % self.measured.js_errors[:3])
        self.window = find_window(display, ["--pid", str(app.process.pid)])
        self.origin = (0, 0)
        self.cell = lumora_cells(case)[0]

    def cpu(self):
        return self.measured.cpu()[1]

    def close(self):
        self.measured.close()


class PlainSubject:
    """The toolkit alone; `flat`: without accelerated compositing, as Lumora paints where
    there is no GPU (src/shell/painting_mode.hpp), else as the engine paints by default."""

    def __init__(self, display, case, timeout, flat):
        layout = "2x2" if case == "2x2" else "single"
        bars = GRID_BARS if case == "2x2" else int(case)
        env = display_env(display)
        if flat:
            env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        self.process = subprocess.Popen(["node", PLAIN_PAGE, "gestures:ours:%d:%s" % (bars, layout)], cwd=ROOT,
                                        env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        deadline = time.monotonic() + timeout
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("plain page ended before it was ready")
            if line.startswith("{"):
                break
            if time.monotonic() > deadline:
                raise RuntimeError("plain page not ready in time")
        ready = json.loads(line)
        self.window = find_window(display, ["--name", ready["title"]])
        self.origin = (0, ready["viewport"]["top"])
        self.cell = ready["cells"][0]

    def cpu(self):
        """CPU seconds of the browser's web processes so far."""
        web = [pid for pid in descendants(self.process.pid) if process_name(pid).startswith("WebKitWebProcess")]
        return sum(cpu_seconds(pid) or 0.0 for pid in web)

    def close(self):
        self.process.stdin.close()
        self.process.wait(60)


def has_render_node():
    try:
        return any(name.startswith("renderD") for name in os.listdir("/dev/dri"))
    except OSError:
        return False


def find_window(display, how):
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", *how], env=display_env(display),
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError("window not found: %s" % " ".join(how))


# --- gestures ---------------------------------------------------------------------------

def gesture_arguments(kind, x, y, swing):
    if kind == "drag":
        return ["drag", str(round(x)), str(round(y)), str(round(swing)), str(DRAG_SWEEP_STEPS), "%g" % DRAG_STEP_MS]
    return ["wheel", str(round(x)), str(round(y)), *map(str, WHEEL_NOTCHES), "%g" % WHEEL_STEP_MS]


def perform(subject, display, kind):
    """Frames/s during one gesture, the tail of paints after it, and the web process' CPU
    milliseconds per frame where known."""
    env = display_env(display)
    cell = subject.cell
    x = subject.origin[0] + cell["left"] + cell["width"] * 0.5
    y = subject.origin[1] + cell["top"] + cell["height"] * 0.55
    # The pointer enters first; what that paints is over before the count starts.
    subprocess.run([POINTER_GESTURE, subject.window, "move", str(round(x)), str(round(y))], env=env, check=True,
                   capture_output=True)
    time.sleep(SETTLE_S)
    expected = (4 * DRAG_SWEEP_STEPS * DRAG_STEP_MS if kind == "drag" else sum(WHEEL_NOTCHES) * WHEEL_STEP_MS) / 1000
    counter = subprocess.Popen([FRAME_COUNTER, subject.window, "%g" % (3 * expected + TAIL_WINDOW_S + 5), "--times"],
                               env=env, stdout=subprocess.PIPE, text=True)
    time.sleep(0.2)  # the counter is listening
    cpu0 = subject.cpu()
    played = subprocess.run([POINTER_GESTURE, subject.window, *gesture_arguments(kind, x, y, cell["width"] * DRAG_SWING)],
                            env=env, check=True, capture_output=True, text=True).stdout
    cpu1 = subject.cpu()
    span = dict(field.split("=", 1) for field in played.split())
    started, ended = float(span["start"]), float(span["end"])
    time.sleep(max(0.0, ended + TAIL_WINDOW_S - time.monotonic()))
    counter.terminate()
    out = counter.communicate()[0]
    frames = [float(line.split("=", 1)[1]) for line in out.splitlines() if line.startswith("frame=")]
    during = [t for t in frames if started <= t <= ended]
    after = [t for t in frames if ended < t <= ended + TAIL_WINDOW_S]
    return {"fps": len(during) / (ended - started), "tail": (after[-1] - ended) if after else 0.0,
            "cpu_ms_per_frame": None if cpu0 is None or not during else 1000 * (cpu1 - cpu0) / len(during),
            "cpu_s": None if cpu0 is None else cpu1 - cpu0}


def measure(subject_factory, display):
    subject = subject_factory()
    try:
        return {kind: perform(subject, display, kind) for kind in GESTURES}
    finally:
        subject.close()


# --- rounds and report ------------------------------------------------------------------

def one_round(binary, display, cases, timeout, lumora_first):
    got = {"load": os.getloadavg()[0]}
    for case in cases:
        sides = [("lumora", lambda: LumoraSubject(binary, display, case, timeout)),
                 ("plain", lambda: PlainSubject(display, case, timeout, flat=False))]
        if not has_render_node():
            sides.append(("flat", lambda: PlainSubject(display, case, timeout, flat=True)))
        for side, factory in (sides if lumora_first else sides[::-1]):
            for kind, figures in measure(factory, display).items():
                for key, value in figures.items():
                    got["%s_%s_%s_%s" % (case, kind, side, key)] = value
    return got


def best_median(values, higher_is_better):
    values = [v for v in values if v is not None]
    if not values:
        return None, None
    return (max(values) if higher_is_better else min(values)), statistics.median(values)


SIDES = (("lumora", "Lumora"), ("plain", "toolkit alone, engine default"),
         ("flat", "toolkit alone, painted as Lumora"))
CASE_TITLES = {"100": "100 bars", "100000": "100,000 bars", "1000000": "1,000,000 bars",
               "2x2": "2x2, panels and legends"}


def figure_row(label, values, fmt, higher_is_better):
    """One row of a figure's best and median over the rounds."""
    best, median = best_median(values, higher_is_better)
    return "  %-66s %8s %8s" % (label, "-" if best is None else fmt % best, "-" if median is None else fmt % median)


def report(rounds, cases):
    lines = ["  %-66s %8s %8s" % ("figure", "best", "median")]

    def row(label, values, fmt, higher_is_better):
        lines.append(figure_row(label, values, fmt, higher_is_better))

    # The goal's reference paints as Lumora does on this machine.
    reference = "plain" if has_render_node() else "flat"
    verdicts = []
    for case in cases:
        for kind in GESTURES:
            key = lambda side, figure: "%s_%s_%s_%s" % (case, kind, side, figure)  # noqa: E731
            title = "%s, %s" % (CASE_TITLES[case], kind)
            for side, name in SIDES:
                if any(r.get(key(side, "fps")) is not None for r in rounds):
                    row("%s: %s frames/s" % (title, name), [r.get(key(side, "fps")) for r in rounds], "%.1f", True)
            for side, name in SIDES:
                if any(r.get(key(side, "tail")) is not None for r in rounds):
                    row("%s: %s tail, s" % (title, name), [r.get(key(side, "tail")) for r in rounds], "%.2f", False)
            for side, name in SIDES:
                if any(r.get(key(side, "cpu_ms_per_frame")) is not None for r in rounds):
                    row("%s: %s, web process CPU ms a frame" % (title, name),
                        [r.get(key(side, "cpu_ms_per_frame")) for r in rounds], "%.0f", False)
            lines.append("")
            for side, name in SIDES[1:]:
                ratios = [r[key("lumora", "fps")] / r[key(side, "fps")] for r in rounds
                          if r.get(key(side, "fps")) and r.get(key("lumora", "fps")) is not None]
                best, median = best_median(ratios, True)
                if median is None:
                    continue
                goal = side == reference
                verdicts.append("  %-6s %s: frames/s Lumora / %s: best %.2f, median %.2f%s" % (
                    ("met" if median >= 1.0 else "MISSED") if goal else "ratio", title, name, best, median,
                    " (goal >= 1.0)" if goal else ""))
            tails = [r[key("lumora", "tail")] - r[key(reference, "tail")] for r in rounds
                     if r.get(key(reference, "tail")) is not None and r.get(key("lumora", "tail")) is not None]
            best, median = best_median(tails, False)
            if median is not None:
                verdicts.append("  %-6s %s: tail Lumora - %s: best %+.2f s, median %+.2f s (goal <= 0)"
                                % ("met" if median <= 0.0 else "MISSED", title, dict(SIDES)[reference], best, median))
    lines += ["Goals (within each round; best and median over the rounds):"] + verdicts + ["", rounds_load_line(rounds)]
    return "\n".join(lines)


def rounds_load_line(rounds):
    return "Machine load (1-minute average) at the start of each round: " + ", ".join("%.2f" % r["load"] for r in rounds)


def arguments(argv, description, cases, default_out):
    """The options of a gesture benchmark, and its cases checked against `cases`."""
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--lumora", default=os.path.join(ROOT, "build", "lumora"))
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--cases", default=",".join(cases), help="comma-separated, among %s" % ", ".join(cases))
    p.add_argument("--timeout", type=int, default=600, help="seconds allowed for one set-up")
    p.add_argument("--out", default=default_out, help="where to write the report ('-' for nowhere)")
    args = p.parse_args(argv)
    chosen = args.cases.split(",")
    if set(chosen) - set(cases):
        raise SystemExit("--cases takes some of %s" % ", ".join(cases))
    for needed in (args.lumora, FRAME_COUNTER, POINTER_GESTURE):
        if not os.access(needed, os.X_OK):
            raise SystemExit("%s is missing; build first" % needed)
    return args, chosen


def main(argv=None):
    args, cases = arguments(argv, __doc__.split("\n")[0], CASES, DEFAULT_OUT)
    rounds = []
    with lumora.display_if_needed() as display:
        for k in range(args.rounds):
            print("round %d of %d ..." % (k + 1, args.rounds), file=sys.stderr, flush=True)
            got = one_round(args.lumora, display, cases, args.timeout, lumora_first=k % 2 == 0)
            print("  " + compact(got), file=sys.stderr, flush=True)
            rounds.append(got)
    write_report("Lumora gestures", report(rounds, cases), args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
