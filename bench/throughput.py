#!/usr/bin/env python3
"""Throughput benchmark of the real binary, driven through the client library.

Each case starts a fresh Lumora (on a private Xvfb when DISPLAY is unset), waits until
the page answers wait_idle, then writes its command lines as fast as the pipe takes
them. The clock runs from the first byte written until wait_idle returns after the
last command. Peak memory is VmHWM of the lumora process and of its WebKitWebProcess.

Raw cases write command lines built beforehand:
  a  N short command lines, hide_loading once the overlay is gone (the intake, hand-off and dispatch path)
  b  N update_series_data lines streamed into one candlestick series, and the
     window's paint rate meanwhile (build/frame_counter counts X damage reports)
  c  one set_series_data of N candles
  d  as b, but written at a steady 50,000 lines/s (a slice every 10 ms): whether the
     page keeps up with that rate, and its paint rate meanwhile
Client cases build the same commands through the library while the clock runs:
  e  as c, from a list of N candle dicts (series.set)
  f  as c, from a pandas DataFrame of N candles (skipped without pandas)
  g  as b, N calls of series.update with a candle dict
For e, f and g the client's own cost is measured too: the same calls into a pipe that
discards what it gets, against the case's end-to-end time (target: at most 10%).
Annotation cases, each run beside a plain twin without annotations (selecting one runs
both) and reported as the ratio annotated / plain, which should stay close to 1:
  h  N add_marker lines in one burst on a 10,000-bar candlestick series, one marker a bar
     (plain twin hp: N short hide_loading lines on the same series)
  i  one add_markers_bulk of N markers on that series, N / 10,000 a bar
     (plain twin ip: one set_series_data of N candles into that series)
  j  as b, on a series that carries 1,000 markers and a segmented line through its
     history (plain twin: b itself), with its paint rate beside b's
  k  four charts of 2,000 candles in a 2x2 grid, with 500 boxes, 100 position tools and
     200 line tools spread over their last 1,000 bars, scrolled and zoomed for N frames:
     each frame (60 a second) one set_visible_range per chart; the window's paint rate
     meanwhile (plain twin kp: the same scroll without the drawings)
  l  as b, with the execution, positions and trend panels shown and filled, as the demo
     starts (plain twin: b itself), with its paint rate beside b's
  q, r, s  a back-tester's drawings on one chart of 20,000 candles, spread over all of them:
     10,000 boxes (q), 5,000 line tools (r) or 1,000 position tools (s), scrolled and zoomed
     for N frames as in k; the paint rate and the WebProcess's peak memory per drawing
     (plain twin qp: the same chart and scroll without drawings)
Trading panel cases:
  m  one update_positions of N open positions into the shown positions panel
  n  one update_history of N closed trades

    python3 bench/throughput.py                 # the full set, written to bench/results/latest.txt
    python3 bench/throughput.py --quick         # small sizes, a smoke run
    python3 bench/throughput.py --case a=200000,5000000 --case c=100000
    python3 bench/throughput.py --repeat 3      # three interleaved rounds; best and median per case
"""

import argparse
import datetime
import json
import math
import os
import platform
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "python"))
import lumora  # noqa: E402

try:
    import pandas  # noqa: E402
except ImportError:
    pandas = None

DEFAULT_BINARY = os.path.join(ROOT, "build", "lumora")
DEFAULT_OUT = os.path.join(ROOT, "bench", "results", "latest.txt")
FRAME_COUNTER = os.path.join(ROOT, "build", "frame_counter")
FULL_SIZES = {"a": [200_000, 5_000_000], "b": [200_000], "c": [100_000, 1_000_000], "d": [200_000],
              "e": [1_000_000], "f": [1_000_000], "g": [200_000],
              "h": [10_000], "hp": [10_000], "i": [100_000], "ip": [100_000], "j": [200_000],
              "k": [600], "kp": [600], "l": [200_000], "m": [100_000], "n": [100_000],
              "q": [600], "r": [600], "s": [600], "qp": [600]}
QUICK_SIZES = {"a": [20_000], "b": [20_000], "c": [10_000], "d": [20_000], "e": [10_000], "f": [10_000],
               "g": [20_000], "h": [2_000], "hp": [2_000], "i": [10_000], "ip": [10_000], "j": [20_000],
               "k": [180], "kp": [180], "l": [20_000], "m": [10_000], "n": [10_000],
               "q": [180], "r": [180], "s": [180], "qp": [180]}
CLIENT_CASES = ("e", "f", "g")
CLIENT_COST_TARGET = 0.10  # of the case's end-to-end time
# A pipe that reads and discards: the client's own cost without the page's.
SINK = ["/bin/sh", "-c", "echo __READY__; exec cat >/dev/null"]
CHUNK_LINES = 10_000
TICKS_PER_BAR = 20  # cases b and d: updates per bar; the first of each opens the bar
HISTORY_BARS = 500  # cases b, d, g and j: bars loaded before the stream
MARKED_BARS = 10_000  # cases h and i: bars of the series that carries the markers
STREAM_MARKERS = 1_000  # case j: markers on the streamed series' history
PLAIN_TWIN = {"h": "hp", "i": "ip", "j": "b", "k": "kp", "l": "b", "q": "qp", "r": "qp", "s": "qp"}  # annotated case -> the same case without annotations
SCROLL_CASES = ("k", "kp", "q", "r", "s", "qp")
STREAMING_CASES = ("b", "d", "g", "j", "l") + SCROLL_CASES  # the window's paint rate is counted meanwhile
PACED_RATE = 50_000  # case d: lines per second
PACED_SLICE_S = 0.01
SCROLL_BARS = 2_000  # cases k and kp: candles per chart
SCROLL_FRAME_S = 1 / 60  # cases k and kp: one scroll step per chart this often
DRAWN_BARS = 1_000  # case k: the drawings lie on the last this many bars of each chart
# Case k, per chart: boxes, position tools and line tools (trend lines, rays and
# Fibonacci retracements in turn).
CHART_BOXES, CHART_POSITIONS, CHART_LINE_TOOLS = 125, 25, 50
# Cases q, r and s: candles of the one chart, and what each case draws over all of them.
SCALE_BARS = 20_000
SCALE_DRAWINGS = {"q": ("box", 10_000), "r": ("line tool", 5_000), "s": ("position tool", 1_000)}
PACING = {"d": PACED_SLICE_S, **{case: SCROLL_FRAME_S for case in SCROLL_CASES}}  # seconds between written chunks


def display_env(display):
    """The environment for a program on `display`: this process's own when it is None
    (the display this process has)."""
    return dict(os.environ) if display is None else lumora.display.display_environment(display)


def compact(obj):
    return json.dumps(obj, separators=(",", ":"))


# --- processes --------------------------------------------------------------------------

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


class Measured:
    """One Lumora for one case, started through the library, with its resource figures."""

    def __init__(self, binary, display, verbose):
        self.js_errors = []
        self.app = lumora.Lumora(binary, display=display, capture_stderr=not verbose, ready_timeout=60)
        self.app.on("js_error", self.js_errors.append)
        self.app.wait_idle(60)  # the page is up and dispatching

    def web_processes(self):
        return [p for p in descendants(self.app.process.pid) if process_name(p).startswith("WebKitWebProcess")]

    def settled(self, setup, timeout):
        """Runs `setup`, lets the page settle, and returns its one web process' pid."""
        self.app.send_raw(setup)
        self.app.wait_idle(timeout)
        time.sleep(1.0)
        (web,) = self.web_processes()
        return web

    def memory(self):
        """(lumora VmHWM, WebKitWebProcess VmHWM) in kB; None where unreadable."""
        web_hwm = [read_status_kb(p, "VmHWM") for p in self.web_processes()]
        web_hwm = [k for k in web_hwm if k is not None]
        return read_status_kb(self.app.process.pid, "VmHWM"), (max(web_hwm) if web_hwm else None)

    def cpu(self):
        """(lumora CPU seconds, WebKitWebProcess CPU seconds) so far."""
        web = [cpu_seconds(p) for p in self.web_processes()]
        return cpu_seconds(self.app.process.pid), sum(c for c in web if c is not None)

    def close(self):
        self.app.terminate()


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


def marker(k, time):
    """The k-th marker: sells above the bar and buys below it, in turn."""
    if k % 2:
        return {"id": k, "time": time, "position": "aboveBar", "shape": "arrowDown", "color": "#ef5350", "text": "S"}
    return {"id": k, "time": time, "position": "belowBar", "shape": "arrowUp", "color": "#26a69a", "text": "B"}


def marker_chunks(n, start):
    """N add_marker lines, one marker a bar from `start` on."""
    lines = [b'{"action":"add_marker","chartId":"chart-0","id":"bench","data":%s}\n'
             % compact(marker(k, start + 60 * k)).encode() for k in range(n)]
    return [b"".join(lines[i:i + CHUNK_LINES]) for i in range(0, n, CHUNK_LINES)]


def bulk_markers_line(n, start, bars):
    """One add_markers_bulk of N markers spread evenly over `bars` bars from `start` on."""
    markers = [marker(k, start + 60 * (k * bars // n)) for k in range(n)]
    return (compact({"action": "add_markers_bulk", "chartId": "chart-0", "id": "bench", "data": markers})
            + "\n").encode()


def segmented_line_line(start, bars):
    """A segmented line through the closes of case c's first `bars` bars, its colour
    turning every 25 bars."""
    points = [{"time": start + 60 * k, "value": candle_values(k)[3], "color": "#ffb300" if k // 25 % 2 else "#2962ff"}
              for k in range(bars)]
    return (compact({"action": "create_segmented_line", "chartId": "chart-0", "id": "bench", "data": points})
            + "\n").encode()


SCROLL_CHARTS = ["chart-%d" % n for n in range(4)]


def scroll_setup(with_drawings, start):
    """Cases k and kp: the 2x2 grid, a candlestick series on each chart and, for k, the drawings."""
    lines = [{"action": "set_layout", "layout": "2x2"}]
    bars = [candle_values(k) for k in range(SCROLL_BARS)]
    for chart in SCROLL_CHARTS:
        lines += [{"action": "create_candlestick_series", "chartId": chart, "id": "bench-" + chart, "options": {}},
                  {"action": "set_series_data", "chartId": chart, "id": "bench-" + chart,
                   "data": [dict(zip(("time", "open", "high", "low", "close"), (start + 60 * k, *bar)))
                            for k, bar in enumerate(bars)]}]
        if with_drawings:
            lines += drawings(chart, start, bars)
    return b"".join(compact(line).encode() + b"\n" for line in lines)


def drawings(chart, start, bars):
    """Case k's drawings on one chart, spread evenly over its last DRAWN_BARS bars."""
    first = SCROLL_BARS - DRAWN_BARS
    at = lambda k, count, span: first + k * (DRAWN_BARS - span) // count  # noqa: E731
    time_of = lambda bar: start + 60 * bar  # noqa: E731
    out = []
    for k in range(CHART_BOXES):
        bar = at(k, CHART_BOXES, 12)
        _, high, low, _ = bars[bar]
        out.append({"action": "create_box", "chartId": chart, "id": "%s-box-%d" % (chart, k), "data": {
            "start_time": time_of(bar), "end_time": time_of(bar + 12), "top_price": high + 1, "bottom_price": low - 1,
            "color": "rgba(41, 98, 255, 0.15)", "border_color": "#2962ff", "text": "Zone %d" % k if k % 5 == 0 else ""}})
    for k in range(CHART_POSITIONS):
        bar = at(k, CHART_POSITIONS, 15)
        entry = bars[bar][3]
        long = k % 2 == 0
        out.append({"action": "create_position", "chartId": chart, "id": "%s-pos-%d" % (chart, k), "data": {
            "type": "long" if long else "short", "entry_price": entry, "tp_price": entry + (3 if long else -3),
            "sl_price": entry - (1.5 if long else -1.5), "start_time": time_of(bar), "end_time": time_of(bar + 15),
            "quantity": 2}})
    for k in range(CHART_LINE_TOOLS):
        bar = at(k, CHART_LINE_TOOLS, 20)
        kind = ("trendline", "ray", "fib")[k % 3]
        tool = {"type": kind, "start_time": time_of(bar), "start_price": bars[bar][1],
                "end_time": time_of(bar + 20), "end_price": bars[bar + 20][2]}
        if kind != "fib":
            tool["text"] = "Line %d" % k
        out.append({"action": "create_line_tool", "chartId": chart, "id": "%s-line-%d" % (chart, k), "data": tool})
    return out


def scroll_chunks(n, start, charts=SCROLL_CHARTS, bars=SCROLL_BARS, drawn=DRAWN_BARS):
    """N frames of scrolling: each pans across the drawn bars and zooms between 100 and 300 bars in view."""
    chunks = []
    for k in range(n):
        right = bars - 1 - drawn / 2 + (drawn / 2 - 20) * math.sin(k / 120)
        shown = 200 + 100 * math.sin(k / 45)
        data = {"from": start + 60 * int(right - shown), "to": start + 60 * int(right)}
        chunks.append(b"".join(compact({"action": "set_visible_range", "chartId": chart, "data": data}).encode() + b"\n"
                               for chart in charts))
    return chunks


def scale_setup(case, start):
    """Cases q, r, s and qp: one chart of SCALE_BARS candles and, but for qp, its drawings."""
    bars = [candle_values(k) for k in range(SCALE_BARS)]
    time_of = lambda bar: start + 60 * bar  # noqa: E731
    lines = [{"action": "set_layout", "layout": "single"},
             {"action": "create_candlestick_series", "chartId": "chart-0", "id": "bench", "options": {}},
             {"action": "set_series_data", "chartId": "chart-0", "id": "bench",
              "data": [dict(zip(("time", "open", "high", "low", "close"), (time_of(k), *bar))) for k, bar in enumerate(bars)]}]
    kind, count = SCALE_DRAWINGS.get(case, (None, 0))
    for k in range(count):
        bar = k * (SCALE_BARS - 20) // count
        _, high, low, close = bars[bar]
        if kind == "box":
            lines.append({"action": "create_box", "id": "box-%d" % k, "data": {
                "start_time": time_of(bar), "end_time": time_of(bar + 12), "top_price": high + 1, "bottom_price": low - 1,
                "color": "rgba(41, 98, 255, 0.15)", "border_color": "#2962ff", "text": "Trade %d" % k}})
        elif kind == "line tool":
            tool = {"type": ("trendline", "ray", "fib")[k % 3], "start_time": time_of(bar), "start_price": high,
                    "end_time": time_of(bar + 20), "end_price": bars[bar + 20][2]}
            if k % 3 != 2:
                tool["text"] = "Signal %d" % k
            lines.append({"action": "create_line_tool", "id": "line-%d" % k, "data": tool})
        else:
            long = k % 2 == 0
            lines.append({"action": "create_position", "id": "pos-%d" % k, "data": {
                "type": "long" if long else "short", "entry_price": close, "tp_price": close + (3 if long else -3),
                "sl_price": close - (1.5 if long else -1.5), "start_time": time_of(bar), "end_time": time_of(bar + 15),
                "quantity": 2}})
    return b"".join(compact(line).encode() + b"\n" for line in lines)


def trading_panels_lines():
    """The trading panels shown over the chart with a few rows each, and four trend rows."""
    position = {"side": "buy", "qty": 1, "entry": 100.0, "price": 101.5, "tp": 105.0, "sl": 95.0, "pnl": 1.5}
    trade = {"side": "sell", "qty": 2, "entry": 102.0, "exit": 101.0, "pnl": 2.0}
    commands = [{"action": "set_trading_visibility", "data": {"visible": True}},
                {"action": "update_positions", "data": [position] * 3},
                {"action": "update_history", "data": [trade] * 5},
                {"action": "update_trend", "data": {"M1": "up", "M5": "down", "H1": "neutral", "D1": "up"}}]
    return b"".join((compact(command) + "\n").encode() for command in commands)


def trading_list_line(action, n):
    """One update_positions or update_history of N records."""
    if action == "update_positions":
        records = [{"side": "buy" if k % 2 else "sell", "qty": 1 + k % 5, "entry": 100.0 + k % 50, "price": 101.0,
                    "tp": 110.0, "sl": 90.0, "pnl": round((k % 21 - 10) * 0.5, 2)} for k in range(n)]
    else:
        records = [{"side": "buy" if k % 2 else "sell", "qty": 1 + k % 5, "entry": 100.0 + k % 50, "exit": 101.0,
                    "pnl": round((k % 21 - 10) * 0.5, 2)} for k in range(n)]
    return (compact({"action": action, "data": records}) + "\n").encode()


def candle_values(k):
    """The candle of case c's k-th bar, as numbers (rounded as case c's text writes them)."""
    o = round(100.0 + (k % 50) * 0.1, 2)
    c = round(o + (0.3 if k % 3 else -0.2), 2)
    return o, round(max(o, c) + 0.1, 2), round(min(o, c) - 0.1, 2), c


def update_values(k):
    """The bar of case b's k-th update, as numbers."""
    o = round(100.0 + (k // TICKS_PER_BAR % 50) * 0.1, 2)
    c = round(o + ((k % 10) - 4) * 0.05, 2)
    return o, round(max(o, c) + 0.1, 2), round(min(o, c) - 0.1, 2), c


def prepare(case, n):
    """(setup bytes, what the clock measures, lines in it); built before the clock starts.

    Raw cases measure a list of byte strings; client cases the data for the library."""
    history = HISTORY_BARS
    start = 1_600_000_000
    streaming_setup = SERIES_SETUP + load_line(candles(history))
    marked_setup = SERIES_SETUP + load_line(candles(MARKED_BARS))
    if case == "a":
        return b"", list(noop_chunks(n)), n
    if case == "b":
        return streaming_setup, list(update_chunks(n, start + 60 * history)), n
    if case == "j":
        annotated = bulk_markers_line(STREAM_MARKERS, start, history) + segmented_line_line(start, history)
        return streaming_setup + annotated, list(update_chunks(n, start + 60 * history)), n
    if case == "l":
        return streaming_setup + trading_panels_lines(), list(update_chunks(n, start + 60 * history)), n
    if case == "d":
        return streaming_setup, list(update_chunks(n, start + 60 * history, int(PACED_RATE * PACED_SLICE_S))), n
    if case == "h":
        return marked_setup, marker_chunks(n, start), n
    if case == "hp":
        return marked_setup, list(noop_chunks(n)), n
    if case == "i":
        return marked_setup, [bulk_markers_line(n, start, MARKED_BARS)], 1
    if case == "ip":
        return marked_setup, [load_line(candles(n))], 1
    if case in ("k", "kp"):
        return scroll_setup(case == "k", start), scroll_chunks(n, start), n * len(SCROLL_CHARTS)
    if case in SCALE_DRAWINGS or case == "qp":
        return scale_setup(case, start), scroll_chunks(n, start, ["chart-0"], SCALE_BARS, SCALE_BARS), n
    if case == "c":
        return SERIES_SETUP, [load_line(candles(n))], 1
    if case in ("m", "n"):
        shown = (compact({"action": "set_trading_visibility", "data": {"visible": True}}) + "\n").encode()
        return shown, [trading_list_line("update_positions" if case == "m" else "update_history", n)], 1
    if case == "e":
        return SERIES_SETUP, candle_dicts(n, start), 1
    if case == "f":
        bars = candle_dicts(n, start)
        frame = pandas.DataFrame({key: [bar[key] for bar in bars] for key in ("open", "high", "low", "close")},
                                 index=pandas.to_datetime([bar["time"] for bar in bars], unit="s"))
        return SERIES_SETUP, frame, 1
    first = start + 60 * history
    bars = [dict(zip(("time", "open", "high", "low", "close"), (first + 60 * (k // TICKS_PER_BAR), *update_values(k))))
            for k in range(n)]
    return streaming_setup, bars, n


def candle_dicts(n, start):
    return [dict(zip(("time", "open", "high", "low", "close"), (start + 60 * k, *candle_values(k)))) for k in range(n)]


def through_client(app, case, data):
    """The client cases' work: what a controller script writes."""
    series = app.chart(0).series("bench", "candlestick")
    if case == "g":
        update = series.update
        for bar in data:
            update(bar)
    else:
        series.set(data)


def client_cost(case, data):
    """Seconds the library takes to build and write a client case into a pipe that discards it."""
    sink = lumora.Lumora(SINK[0], args=SINK[1:])
    try:
        started = time.monotonic()
        through_client(sink, case, data)
        sink.flush()
        return time.monotonic() - started
    finally:
        sink.terminate()


def summary(runs):
    """The fastest run of a case, with every run's time and their median; memory is the highest of all runs."""
    timed = [r for r in runs if "seconds" in r]
    if not timed:
        return runs[0]
    best = dict(min(timed, key=lambda r: r["seconds"]))
    best["runs"] = [r.get("seconds") for r in runs]
    best["median_s"] = statistics.median(r["seconds"] for r in timed)
    for key in ("lumora_kb", "web_kb"):
        values = [r[key] for r in runs if r.get(key) is not None]
        best[key] = max(values) if values else None
    costs = [r["client_s"] for r in runs if r.get("client_s") is not None]
    if costs:
        best["client_s"], best["client_median_s"], best["client_runs"] = min(costs), statistics.median(costs), costs
    best["fps_runs"] = [r.get("fps") for r in runs]  # in round order, for paired ratios
    return best


class FrameCounter:
    """Paints of Lumora's window over a fixed span, counted from X damage reports by build/frame_counter."""

    def __init__(self, pid, display, seconds):
        self.env = display_env(display)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               env=self.env, capture_output=True, text=True).stdout.split()
        if not found:
            raise RuntimeError("Lumora's window not found for frame counting")
        self.window, self.seconds = found[-1], seconds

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


def run_case(case, n, binary, display, timeout, verbose, fps_seconds, settle):
    setup, work, lines = prepare(case, n)
    client = case in CLIENT_CASES
    size = None if client else sum(len(w) for w in work)
    subject = Measured(binary, display, verbose)
    app = subject.app
    counter = None
    t1 = error = None
    try:
        if setup:
            app.send_raw(setup)
            app.wait_idle(timeout)
        time.sleep(settle)  # let start-up painting and loading finish before the clock starts
        if case in STREAMING_CASES and fps_seconds > 0 and os.access(FRAME_COUNTER, os.X_OK):
            # The scroll cases count over the whole scroll but its last half second.
            seconds = max(fps_seconds, n * SCROLL_FRAME_S - 0.5) if case in SCROLL_CASES else fps_seconds
            counter = FrameCounter(app.process.pid, display, seconds)
        cpu0 = subject.cpu()
        load0 = os.getloadavg()[0]
        t0 = time.monotonic()
        if counter:
            counter.start()
        if client:
            through_client(app, case, work)
        else:
            for k, w in enumerate(work):
                if case in PACING:
                    time.sleep(max(0.0, t0 + k * PACING[case] - time.monotonic()))
                app.send_raw(w)
        app.flush(timeout)
        t_written = time.monotonic()
        try:
            app.wait_idle(timeout)
            t1 = time.monotonic()
        except (TimeoutError, lumora.LumoraError) as failure:
            error = str(failure)
        hwm, web_hwm = subject.memory()
        cpu1 = subject.cpu()
        fps = counter.fps(t1) if counter else None
    finally:
        subject.close()
    result = {"case": case, "n": n, "lines": lines, "bytes": size, "written_s": t_written - t0,
              "lumora_kb": hwm, "web_kb": web_hwm, "js_errors": len(subject.js_errors),
              "cpu": tuple(b - a for a, b in zip(cpu0, cpu1)), "load": load0, "fps": fps,
              "fps_note": None if not counter or fps is not None else
              "stream shorter than the %g s frame count" % counter.seconds}
    if counter is None and case in STREAMING_CASES:
        result["fps_note"] = "frame rate not measured (%s missing or --fps-seconds 0)" % os.path.relpath(FRAME_COUNTER, ROOT)
    if t1 is None:
        result["error"] = error
    else:
        result["lag_s"] = t1 - t_written
        result["seconds"] = t1 - t0
    if client:
        result["client_s"] = client_cost(case, work)
    return result


# --- report -----------------------------------------------------------------------------

TITLES = {
    "a": "short hide_loading lines",
    "b": "update_series_data, 20 per bar",
    "c": "set_series_data, candles in one line",
    "d": "update_series_data at 50,000/s",
    "e": "as c, client, from a list of dicts",
    "f": "as c, client, from a DataFrame",
    "g": "as b, client, series.update per bar",
    "h": "add_marker lines, 10,000-bar series",
    "hp": "plain h: hide_loading lines, same series",
    "i": "add_markers_bulk in one line",
    "ip": "plain i: set_series_data in one line",
    "j": "as b, with 1,000 markers, segmented line",
    "k": "scroll 4 charts with 800 drawings",
    "kp": "plain k: the same scroll, no drawings",
    "l": "as b, trading and trend panels shown",
    "m": "update_positions, N rows in one line",
    "n": "update_history, N rows in one line",
    "q": "scroll 1 chart with 10,000 boxes",
    "r": "scroll 1 chart with 5,000 line tools",
    "s": "scroll 1 chart with 1,000 position tools",
    "qp": "plain q, r, s: the same scroll, no drawings",
}
SINGLE_LINE_CASES = ("c", "e", "f", "i", "ip", "m", "n")
RAW_TWIN = {"e": "c", "f": "c", "g": "b"}


def mb(kb):
    return "-" if kb is None else "%.0f MB" % (kb / 1024)


def table(results):
    head = "%-4s %-38s %10s %9s %10s %11s %10s %10s %6s" % (
        "case", "what", "N", "seconds", "lines/s", "us/command", "lumora", "WebProcess", "fps")
    rows = [head, "-" * len(head)]
    for r in results:
        if "seconds" in r:
            secs = "%.3f" % r["seconds"]
            rate = "%.0f" % (r["lines"] / r["seconds"]) if r["case"] not in SINGLE_LINE_CASES else "-"
            per = "%.2f" % (r["seconds"] / r["n"] * 1e6) if r["case"] not in SINGLE_LINE_CASES else "-"
        else:
            secs, rate, per = r["error"], "-", "-"
        fps = "-" if r.get("fps") is None else "%.1f" % r["fps"]
        rows.append("%-4s %-38s %10d %9s %10s %11s %10s %10s %6s" % (
            r["case"], TITLES[r["case"]], r["n"], secs, rate, per, mb(r["lumora_kb"]), mb(r["web_kb"]), fps))
    notes = ["", "seconds: first byte written -> wait_idle returns after the last command (the fastest run when",
             "repeated; every run and the median below).",
             "lumora / WebProcess: peak resident memory (VmHWM) of each process at the end of the case.",
             "fps: paints of the window (X damage reports, build/frame_counter) while the stream runs.",
             "d: the page keeps up when its echo comes within 0.5 s of the last slice written.",
             "Per case: bytes written and the time the pipe took them; CPU seconds used meanwhile;",
             "the machine's 1-minute load average when the case started (other work shares the cores):"]
    for r in results:
        if "cpu" not in r:
            continue
        written = "written" if r["bytes"] is None else "%.1f MB written" % (r["bytes"] / 1e6)
        notes.append("  %s N=%d: %s in %.3f s; CPU lumora %.2f s, WebProcess %.2f s; load %.2f%s%s" % (
            r["case"], r["n"], written, r["written_s"], r["cpu"][0], r["cpu"][1], r["load"],
            "; %d js_error records" % r["js_errors"] if r["js_errors"] else "",
            "; all runs: %s, median %.3f s" % (", ".join("-" if x is None else "%.3f s" % x for x in r["runs"]),
                                                r["median_s"]) if len(r.get("runs", [])) > 1 else ""))
    client = [r for r in results if r.get("client_s") is not None]
    if client:
        notes += ["", "Client cost: the same library calls into a pipe that discards them (building the lines and",
                  "writing them), against the case's end-to-end time; raw: the case that writes prebuilt lines:"]
        for r in client:
            raw = next((x for x in results if x["case"] == RAW_TWIN[r["case"]] and x["n"] == r["n"] and "seconds" in x),
                       None)
            notes.append("  %s N=%d: client %.3f s (median %.3f s of %s)%s%s" % (
                r["case"], r["n"], r["client_s"], r["client_median_s"],
                ", ".join("%.3f" % x for x in r["client_runs"]),
                "; end to end %.3f s" % r["seconds"] if "seconds" in r else "",
                "; raw %s %.3f s" % (raw["case"], raw["seconds"]) if raw else ""))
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
        elif r["case"] == "c" and r["n"] == 1_000_000:
            verdict(r["seconds"] < 3.0, "c N=1,000,000: %.2f s end to end, target under 3 s" % r["seconds"])
        elif r.get("client_s") is not None:
            share = r["client_s"] / r["seconds"]
            verdict(share <= CLIENT_COST_TARGET, "%s N=%d: the client costs %.3f s, %.1f%% of %.3f s end to end, "
                    "target at most %d%%" % (r["case"], r["n"], r["client_s"], 100 * share, r["seconds"],
                                            100 * CLIENT_COST_TARGET))
    for r in done:
        plain = next((x for x in done if x["case"] == PLAIN_TWIN.get(r["case"]) and x["n"] == r["n"]), None)
        if plain is None:
            continue
        out.append("  %-6s %s N=%d: annotated / plain %.2f (%.3f s / %.3f s; medians %.3f s / %.3f s)" % (
            "ratio", r["case"], r["n"], r["seconds"] / plain["seconds"], r["seconds"], plain["seconds"],
            r["median_s"], plain["median_s"]))
        if r.get("fps") and plain.get("fps"):
            out.append("  %-6s %s N=%d: frames/s annotated / plain %.2f (%.1f / %.1f)" % (
                "ratio", r["case"], r["n"], r["fps"] / plain["fps"], r["fps"], plain["fps"]))
        if r["case"] in SCALE_DRAWINGS and r["web_kb"] and plain["web_kb"]:
            kind, count = SCALE_DRAWINGS[r["case"]]
            out.append("  %-6s %s N=%d: WebProcess peak %s above plain, %.2f KB a %s" % (
                "memory", r["case"], r["n"], mb(r["web_kb"] - plain["web_kb"]), (r["web_kb"] - plain["web_kb"]) / count, kind))
        # The rounds interleave the cases: a round's two runs shared the machine's load.
        paired = [(a, p) for a, p in zip(r.get("fps_runs", []), plain.get("fps_runs", [])) if a and p]
        if len(paired) > 1:
            ratios = [a / p for a, p in paired]
            out.append("  %-6s %s N=%d: frames/s annotated / plain per round %s; best %.2f, median %.2f" % (
                "ratio", r["case"], r["n"], ", ".join("%.1f / %.1f" % pair for pair in paired), max(ratios),
                statistics.median(ratios)))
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


def write_report(title, body, out):
    """Prints the report under its title, the date and the machine, and writes it to `out`
    (unless "-")."""
    text = "\n".join(["%s, %s" % (title, datetime.datetime.now().strftime("%Y-%m-%d %H:%M")), machine(), "", body])
    print(text)
    if out != "-":
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        with open(out, "w") as f:
            f.write(text + "\n")
    return 0


def parse_cases(specs, quick):
    sizes = dict(QUICK_SIZES if quick else FULL_SIZES)
    if specs:
        sizes = {}
        for spec in specs:
            case, _, ns = spec.partition("=")
            if case not in TITLES:
                raise SystemExit("unknown case %r (one of %s)" % (case, ", ".join(TITLES)))
            sizes[case] = [int(x) for x in ns.split(",")] if ns else (QUICK_SIZES if quick else FULL_SIZES)[case]
        for case, twin in PLAIN_TWIN.items():  # an annotated case is measured beside its plain twin
            if case in sizes:
                sizes[twin] = sorted(set(sizes.get(twin, [])) | set(sizes[case]))
    if pandas is None and sizes.pop("f", None):
        print("case f skipped: pandas is not installed", file=sys.stderr)
    return [(c, n) for c in sorted(sizes) for n in sizes[c]]


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--lumora", default=DEFAULT_BINARY)
    p.add_argument("--case", action="append", help="CASE or CASE=N[,N...], e.g. a=200000 (repeatable)")
    p.add_argument("--quick", action="store_true", help="small sizes, for a smoke run")
    p.add_argument("--timeout", type=int, default=600, help="seconds to wait for one case's echo")
    p.add_argument("--out", default=DEFAULT_OUT, help="where to write the table ('-' for nowhere)")
    p.add_argument("--repeat", type=int, default=1,
                   help="rounds over all cases, interleaved; the fastest run is reported, with the median")
    p.add_argument("--settle", type=float, default=1.0,
                   help="seconds to wait after start-up and set-up before the clock starts")
    p.add_argument("--fps-seconds", type=float, default=2.0,
                   help="cases b, d, g, j and l: count the window's paints over this many seconds from the first byte "
                        "(k and kp: at least this long)")
    p.add_argument("--verbose", action="store_true", help="let lumora's stderr through")
    args = p.parse_args(argv)
    if not os.access(args.lumora, os.X_OK):
        raise SystemExit("%s is missing; build it first" % args.lumora)
    cases = parse_cases(args.case, args.quick)

    runs = {case: [] for case in cases}
    with lumora.display_if_needed() as display:
        # Rounds over all cases rather than one case at a time: a burst of other work on the
        # machine then slows one run of several cases, not every run of one case.
        for k in range(args.repeat):
            for case, n in cases:
                print("running %s N=%d (round %d of %d) ..." % (case, n, k + 1, args.repeat), file=sys.stderr,
                      flush=True)
                try:
                    runs[(case, n)].append(run_case(case, n, args.lumora, display, args.timeout, args.verbose,
                                                    args.fps_seconds, args.settle))
                except (lumora.LumoraError, TimeoutError, RuntimeError) as e:
                    runs[(case, n)].append({"case": case, "n": n, "lines": 0, "bytes": 0, "written_s": 0.0,
                                            "lumora_kb": None, "web_kb": None, "js_errors": 0, "error": str(e)})
    results = [summary(runs[case]) for case in cases]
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
