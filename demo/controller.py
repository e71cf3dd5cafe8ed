#!/usr/bin/env python3
"""Lumora demo: drives the chart window with synthetic markets, no network.

Starts build/lumora, waits for its ready line, fills a 2x2 grid with four
random-walk markets (candles, volume, an SMA overlay and an RSI pane, a
watermark, synchronised charts) and then streams live ticks. Everything
Lumora writes is logged to this program's stderr. Parameter changes made in
the legend's settings dialog come back as `update_indicator` and are answered
with freshly computed series; a removed indicator is no longer streamed.

    python3 demo/controller.py [--bars 3000] [--rate 4] [--bar-seconds 5]
"""

import argparse
import json
import math
import os
import queue
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
if HERE not in sys.path:
    sys.path.insert(0, HERE)

from indicators import Rsi, Sma  # noqa: E402
from market import Market  # noqa: E402

DEFAULT_BINARY = os.path.join(ROOT, "build", "lumora")
READY_LINE = "__READY__"
LOG_DATA_LIMIT = 300  # screenshots carry megabytes of Base64; the log shows a prefix

MARKETS = [  # chart id, symbol, starting price
    ("chart-0", "LUMA/USD", 142.0),
    ("chart-1", "QRV/EUR", 23.5),
    ("chart-2", "NOVA/USD", 1870.0),
    ("chart-3", "ORBX/USD", 4.82),
]

CANDLE_OPTIONS = {
    "upColor": "#26a69a", "downColor": "#ef5350", "borderVisible": False,
    "wickUpColor": "#26a69a", "wickDownColor": "#ef5350",
}

# Volume sits at the foot of the price area, above the RSI band; without the band, at the chart's foot.
VOLUME_MARGINS_ABOVE_PANE = {"top": 0.62, "bottom": 0.22}
VOLUME_MARGINS_ALONE = {"top": 0.8, "bottom": 0.0}
VISIBLE_BARS = 180  # a full load fits thousands of bars into view; show the recent ones readably

_log_lock = threading.Lock()


def log(text):
    with _log_lock:
        try:
            sys.stderr.write(text + "\n")
            sys.stderr.flush()
        except (OSError, ValueError):
            pass


def describe(record):
    """One readable log line for one record from Lumora."""
    if not isinstance(record, dict):
        return "[lumora] " + json.dumps(record)[:LOG_DATA_LIMIT]
    if record.get("action") == "log":
        return "[lumora] log %s %s: %s" % (record.get("level"), record.get("target"), record.get("message"))
    data = json.dumps(record.get("data"), ensure_ascii=False)
    if len(data) > LOG_DATA_LIMIT:
        data = data[:LOG_DATA_LIMIT] + "... (%d chars)" % len(data)
    return "[lumora] action %s %s" % (record.get("action"), data)


class Link:
    """The child process and the two pipes: one JSON command per line in, one record per line out."""

    def __init__(self, argv):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=ROOT)
        self.ready = threading.Event()
        self.actions = queue.Queue()  # action records for the main loop; None once Lumora's stdout ends
        self._reader = threading.Thread(target=self._read, name="lumora-stdout", daemon=True)
        self._reader.start()

    def _read(self):
        try:
            for raw in self.proc.stdout:
                line = raw.rstrip(b"\n").decode("utf-8", "replace")
                if line == READY_LINE:
                    log("[lumora] ready")
                    self.ready.set()
                    continue
                try:
                    record = json.loads(line)
                except ValueError:
                    log("[lumora] (not JSON) " + line[:LOG_DATA_LIMIT])
                    continue
                log(describe(record))
                if isinstance(record, dict) and record.get("action") != "log":
                    self.actions.put(record)
        finally:
            self.actions.put(None)

    def send(self, commands):
        """Write commands in one go; False when Lumora no longer reads."""
        text = "".join(json.dumps(c, separators=(",", ":")) + "\n" for c in commands)
        try:
            self.proc.stdin.write(text.encode("utf-8"))
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, ValueError, OSError):
            return False

    def wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while not self.ready.wait(0.1):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                return False
        return True

    def close(self):
        """End Lumora if it still runs: it does not stop at end of input, so it is terminated."""
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._reader.join(1)


def clean_params(schema, given, current):
    """Parameters to compute with: numbers from `given`, clamped to the schema; others kept."""
    out = {}
    for key, spec in schema.items():
        value = given.get(key) if isinstance(given, dict) else None
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
            value = current.get(key, spec["default"])
        if spec.get("type") == "int":
            value = int(value)
        value = min(max(value, spec.get("min", value)), spec.get("max", value))
        out[key] = value
    return out


def _int_param(default, lo, hi):
    return {"type": "int", "default": default, "min": lo, "max": hi, "step": 1}


class Indicator:
    """One indicator of one chart: its series, parameters and maths."""

    KINDS = {
        "sma": {
            "type_name": "SMA",
            "schema": {"length": _int_param(20, 2, 200)},
            "lines": [("SMA", {"color": "#f5a623", "lineWidth": 2,
                               "priceLineVisible": False, "lastValueVisible": False})],
        },
        "rsi": {
            "type_name": "RSI",
            "schema": {"length": _int_param(14, 2, 100), "signal": _int_param(9, 1, 50)},
            "lines": [("RSI", {"color": "#7e57c2", "lineWidth": 2, "priceScaleId": "pane_rsi",
                               "priceLineVisible": False}),
                      ("Signal", {"color": "#ffb74d", "lineWidth": 1, "priceScaleId": "pane_rsi",
                                  "priceLineVisible": False, "lastValueVisible": False})],
        },
    }

    def __init__(self, chart_id, kind):
        spec = self.KINDS[kind]
        self.chart_id = chart_id
        self.kind = kind
        self.id = "%s-%s" % (chart_id, kind)
        self.type_name = spec["type_name"]
        self.schema = spec["schema"]
        self.lines = [("%s-%s" % (self.id, human.lower()), human, options) for human, options in spec["lines"]]
        self.active = True
        self.params = {}
        self.set_params({})

    def set_params(self, given):
        self.params = clean_params(self.schema, given, self.params)
        if self.kind == "sma":
            calc = Sma(self.params["length"])
            self._series = lambda closes: [calc.series(closes)]
            self._last = lambda closes: [calc.last(closes)]
        else:
            calc = Rsi(self.params["length"], self.params["signal"])
            self._series = lambda closes: list(calc.series(closes))
            self._last = lambda closes: list(calc.last(closes))

    def metadata_command(self):
        return {"action": "register_indicator_metadata", "chartId": self.chart_id, "indicator": self.id,
                "data": {"params": self.params, "schema": self.schema,
                         "owner_id": self.chart_id, "ind_type": self.type_name}}

    def create_commands(self):
        return [{"action": "create_line_series", "chartId": self.chart_id, "id": sid, "name": human,
                 "options": options, "indicator": self.id, "humanName": human,
                 "indicatorTypeName": self.type_name, "indicatorParams": self.params,
                 "indicatorMetadata": self.schema, "owner_id": self.chart_id, "ind_type": self.type_name}
                for sid, human, options in self.lines]

    def data_commands(self, times, closes):
        """Full loads of every line; the naming fields refresh the legend title's parameters."""
        commands = []
        for (sid, human, _), values in zip(self.lines, self._series(closes)):
            points = [{"time": t, "value": round(v, 4)} for t, v in zip(times, values) if v is not None]
            commands.append({"action": "set_series_data", "chartId": self.chart_id, "id": sid, "data": points,
                             "name": human, "indicator": self.id, "humanName": human,
                             "indicatorTypeName": self.type_name})
        return commands

    def update_commands(self, time_, closes):
        return [{"action": "update_series_data", "chartId": self.chart_id, "id": sid,
                 "data": {"time": time_, "value": round(v, 4)}}
                for (sid, _, _), v in zip(self.lines, self._last(closes)) if v is not None]


class ChartFeed:
    """One chart: a market, its candles and volume, and its indicators."""

    def __init__(self, chart_id, symbol, price, bars, now, seed):
        self.chart_id = chart_id
        self.symbol = symbol
        self.price_id = chart_id + "-price"
        self.market = Market(symbol, price, seed=seed)
        self.market.generate_history(bars, now)
        self.indicators = {ind.id: ind for ind in (Indicator(chart_id, "sma"), Indicator(chart_id, "rsi"))}

    def _cmd(self, action, **fields):
        return dict(action=action, chartId=self.chart_id, **fields)

    def _volume_scale_command(self):
        in_pane = any(ind.active and ind.kind == "rsi" for ind in self.indicators.values())
        margins = VOLUME_MARGINS_ABOVE_PANE if in_pane else VOLUME_MARGINS_ALONE
        return self._cmd("configure_price_scale", data={"scaleId": "volume", "scaleMargins": margins})

    def _view_command(self):
        bars = self.market.bars
        return self._cmd("set_visible_range", data={"from": bars[-min(VISIBLE_BARS, len(bars))].time,
                                                   "to": bars[-1].time})

    def setup_commands(self):
        bars = self.market.bars
        times, closes = [b.time for b in bars], self.market.closes()
        cmds = [
            self._cmd("create_candlestick_series", id=self.price_id, name=self.symbol, options=CANDLE_OPTIONS),
            self._cmd("set_series_data", id=self.price_id, data=[b.candle() for b in bars]),
            self._cmd("set_volume_data", id=self.price_id, data=[b.volume_bar() for b in bars]),
            self._volume_scale_command(),
        ]
        for ind in self.indicators.values():
            # Registered first: the series creation then completes the record with its series and chart.
            cmds.append(ind.metadata_command())
            cmds += ind.create_commands()
            cmds += ind.data_commands(times, closes)
        cmds.append(self._view_command())
        cmds.append(self._cmd("set_watermark", data={"text": self.symbol, "color": "rgba(255, 255, 255, 0.07)",
                                                     "fontSize": 44}))
        return cmds

    def tick(self, new_bar):
        bar = self.market.open_bar() if new_bar else self.market.tick()
        if new_bar:
            self.market.tick()
        cmds = [self._cmd("update_series_data", id=self.price_id, data=bar.candle()),
                self._cmd("update_volume_data", id=self.price_id, data=bar.volume_bar())]
        closes = self.market.closes()
        for ind in self.indicators.values():
            if ind.active:
                cmds += ind.update_commands(bar.time, closes)
        return cmds

    def reparameterise(self, indicator_id, params):
        ind = self.indicators[indicator_id]
        ind.set_params(params)
        bars = self.market.bars
        log("[demo] %s %s recomputed with %s" % (self.chart_id, ind.type_name, json.dumps(ind.params)))
        # Re-registering puts the parameters actually used into the page's record.
        return ([ind.metadata_command()] + ind.data_commands([b.time for b in bars], self.market.closes())
                + [self._view_command()])

    def remove(self, indicator_id):
        self.indicators[indicator_id].active = False
        log("[demo] %s stops streaming %s" % (self.chart_id, indicator_id))
        return [self._volume_scale_command()]


class Demo:
    def __init__(self, link, feeds):
        self.link = link
        self.feeds = feeds
        self.by_indicator = {ind_id: feed for feed in feeds for ind_id in feed.indicators}

    def start_commands(self):
        cmds = [{"action": "set_layout", "chartId": "chart-0", "layout": "2x2"}]
        for feed in self.feeds:
            cmds += feed.setup_commands()
        cmds.append({"action": "set_sync", "chartId": "chart-0", "data": {"enabled": True}})
        return cmds

    def handle(self, record):
        """Commands that answer one action record from Lumora."""
        action, data = record.get("action"), record.get("data")
        ind_id = data.get("indicator") if isinstance(data, dict) else None
        feed = self.by_indicator.get(ind_id) if isinstance(ind_id, str) else None
        if feed is None:
            return []
        if action == "update_indicator":
            if not feed.indicators[ind_id].active:
                return []
            return feed.reparameterise(ind_id, data.get("params"))
        if action == "remove_indicator" and feed.indicators[ind_id].active:
            return feed.remove(ind_id)
        return []

    def run(self, rate, bar_seconds, duration):
        """Stream until Lumora goes away or `duration` seconds pass; True when Lumora went away."""
        period = 1.0 / rate
        start = time.monotonic()
        next_tick, next_bar = start + period, start + bar_seconds
        while True:
            timeout = max(next_tick - time.monotonic(), 0.0)
            try:
                record = self.link.actions.get(timeout=timeout)
            except queue.Empty:
                pass  # time for the next tick
            else:
                if record is None:
                    return True
                if not self.link.send(self.handle(record)):
                    return True
                continue
            now = time.monotonic()
            if duration and now - start >= duration:
                return False
            new_bar = now >= next_bar
            if new_bar:
                next_bar += bar_seconds
            cmds = []
            for feed in self.feeds:
                cmds += feed.tick(new_bar)
            if not self.link.send(cmds):
                return True
            next_tick = max(next_tick + period, now)


def parse_args(argv):
    p = argparse.ArgumentParser(description="Drive Lumora with four synthetic live markets.")
    p.add_argument("--lumora", default=DEFAULT_BINARY, help="path of the Lumora executable")
    p.add_argument("--bars", type=int, default=3000, help="history bars per chart")
    p.add_argument("--rate", type=float, default=4.0, help="live updates per second per chart")
    p.add_argument("--bar-seconds", type=float, default=5.0, help="seconds of streaming per new 1-minute bar")
    p.add_argument("--duration", type=float, default=0.0, help="stop after this many seconds (0: until closed)")
    p.add_argument("--seed", type=int, default=None, help="random seed for reproducible markets")
    p.add_argument("--ready-timeout", type=float, default=30.0, help="seconds to wait for the ready line")
    args = p.parse_args(argv)
    if args.bars < 1 or args.rate <= 0 or args.bar_seconds <= 0:
        p.error("--bars, --rate and --bar-seconds must be positive")
    return args


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    args = parse_args(argv)
    if not os.access(args.lumora, os.X_OK):
        log("[demo] %s not found or not executable; build it first (scripts/run-demo.sh)" % args.lumora)
        return 2
    signal.signal(signal.SIGTERM, _interrupt)
    link = Link([args.lumora])
    try:
        if not link.wait_ready(args.ready_timeout):
            log("[demo] Lumora did not announce itself ready")
            return 1
        now = time.time()
        seed = args.seed
        feeds = [ChartFeed(chart_id, symbol, price, args.bars, now, None if seed is None else seed + k)
                 for k, (chart_id, symbol, price) in enumerate(MARKETS)]
        demo = Demo(link, feeds)
        if not link.send(demo.start_commands()):
            log("[demo] Lumora stopped reading")
        else:
            log("[demo] streaming %g updates/s per chart; close the window to end" % args.rate)
            if not demo.run(args.rate, args.bar_seconds, args.duration):
                log("[demo] %g s passed, closing Lumora" % args.duration)
                return 0
        code = link.proc.wait()
        log("[demo] Lumora exited with status %d" % code)
        return code if code >= 0 else 128 - code  # killed by a signal: the shell's convention
    except KeyboardInterrupt:
        log("[demo] interrupted, closing Lumora")
        return 130
    finally:
        link.close()


if __name__ == "__main__":
    sys.exit(main())
