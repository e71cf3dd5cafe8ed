#!/usr/bin/env python3
"""Lumora demo: drives the chart window with synthetic markets, no network.

Starts Lumora through the client library (python/lumora), fills a 2x2 grid with four
random-walk markets (candles, volume, an SMA overlay and an RSI pane, a watermark,
synchronised charts, the drawings of annotations.py and drawings.py) and then streams
live ticks. Everything Lumora writes is logged
to this program's stderr. Parameter changes made in the legend's settings dialog come
back as `update_indicator` and are answered with freshly computed series; a removed
indicator is no longer streamed. BUY and SELL in the execution panel paper-trade the
first market (positions with their P/L, closed into the history at take-profit or
stop-loss), and the trend panel shows each market's moving-average trend. A click on a
chart logs the bar's values; scrolling left towards the first bar loads older synthetic
history (generated backwards in time) in front of it. Without a
display it runs on a private Xvfb, as a smoke run of 30 s unless --duration says otherwise.

    python3 demo/controller.py [--bars 3000] [--rate 4] [--bar-seconds 5]
"""

import argparse
import json
import logging
import math
import os
import signal
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
for path in (HERE, os.path.join(ROOT, "python")):
    if path not in sys.path:
        sys.path.insert(0, path)

import lumora  # noqa: E402
from annotations import SignalMarks, TrendOverlay  # noqa: E402
from drawings import SessionBox, SwingRetracement, SwingTrendLine, TradePlan  # noqa: E402
from indicators import Rsi, Sma  # noqa: E402
from market import Market  # noqa: E402
from paper_trading import PaperTrading, TradeRefused  # noqa: E402
from price_alerts import PriceAlerts  # noqa: E402
from trend_rows import TrendRows  # noqa: E402

LOG_DATA_LIMIT = 300  # screenshots carry megabytes of Base64; the log shows a prefix
SMOKE_RUN_SECONDS = 30.0  # without a display nobody can close the window
LEVEL_NAMES = {logging.ERROR: "ERROR", logging.WARNING: "WARN", logging.INFO: "INFO", logging.DEBUG: "DEBUG"}

MARKETS = [  # chart id, symbol, starting price
    ("chart-0", "LUMA/USD", 142.0),
    ("chart-1", "QRV/EUR", 23.5),
    ("chart-2", "NOVA/USD", 1870.0),
    ("chart-3", "ORBX/USD", 4.82),
]

CANDLE_OPTIONS = {
    "up_color": "#26a69a", "down_color": "#ef5350", "border_visible": False,
    "wick_up_color": "#26a69a", "wick_down_color": "#ef5350",
}

# Volume sits at the foot of the price area, above the RSI band; without the band, at the chart's foot.
VOLUME_MARGINS_ABOVE_PANE = {"top": 0.62, "bottom": 0.22}
VOLUME_MARGINS_ALONE = {"top": 0.8, "bottom": 0.0}
VISIBLE_BARS = 180  # a full load fits thousands of bars into view; show the recent ones readably
TREND_CHART = "chart-0"  # the chart that also shows the strategy's trend stop and channel
FIB_CHART = "chart-1"  # the chart that also shows a Fibonacci retracement over the swing in view
OLDER_BARS = 500  # history loaded on demand, per request

_log_lock = threading.Lock()


def log(text):
    with _log_lock:
        try:
            sys.stderr.write(text + "\n")
            sys.stderr.flush()
        except (OSError, ValueError):
            pass


class LumoraLog(logging.Handler):
    """Lumora's log records (and the library's own), one readable line each."""

    def emit(self, record):
        level = LEVEL_NAMES.get(record.levelno, record.levelname)
        log("[lumora] log %s %s: %s" % (level, getattr(record, "target", record.name), record.getMessage()))


def describe(record):
    """One readable log line for one action record from Lumora."""
    data = json.dumps(record.data, ensure_ascii=False)
    if len(data) > LOG_DATA_LIMIT:
        data = data[:LOG_DATA_LIMIT] + "... (%d chars)" % len(data)
    return "[lumora] action %s %s" % (record.action, data)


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
            "lines": [("SMA", {"color": "#f5a623", "line_width": 2,
                               "price_line_visible": False, "last_value_visible": False})],
        },
        "rsi": {
            "type_name": "RSI",
            "schema": {"length": _int_param(14, 2, 100), "signal": _int_param(9, 1, 50)},
            "lines": [("RSI", {"color": "#7e57c2", "line_width": 2, "price_scale_id": "pane_rsi",
                               "price_line_visible": False}),
                      ("Signal", {"color": "#ffb74d", "line_width": 1, "price_scale_id": "pane_rsi",
                                  "price_line_visible": False, "last_value_visible": False})],
        },
    }

    def __init__(self, chart, kind):
        spec = self.KINDS[kind]
        self.chart = chart
        self.chart_id = chart.id
        self.kind = kind
        self.id = "%s-%s" % (chart.id, kind)
        self.type_name = spec["type_name"]
        self.schema = spec["schema"]
        self.lines = [("%s-%s" % (self.id, human.lower()), human, options) for human, options in spec["lines"]]
        self.series = {sid: chart.series(sid, "line") for sid, _, _ in self.lines}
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

    def register(self):
        self.chart.app.register_indicator(self.id, params=self.params, schema=self.schema, owner_id=self.chart_id,
                                          ind_type=self.type_name)

    def create(self):
        for sid, human, options in self.lines:
            self.chart.line(sid, name=human, indicator=self.id, human_name=human, indicator_type_name=self.type_name,
                            indicator_params=self.params, indicator_metadata=self.schema, owner_id=self.chart_id,
                            ind_type=self.type_name, **options)

    def load(self, times, closes):
        """Full loads of every line; the naming fields refresh the legend title's parameters."""
        self.first_times = {}
        for (sid, human, _), values in zip(self.lines, self._series(closes)):
            points = [{"time": t, "value": round(v, 4)} for t, v in zip(times, values) if v is not None]
            self.first_times[sid] = points[0]["time"] if points else None
            self.series[sid].set(points, name=human, indicator=self.id, human_name=human,
                                 indicator_type_name=self.type_name)

    def prepend(self, times, closes):
        """Puts each line's values before its first point, after older bars came in front
        of `times` and `closes` (a full load would refit the chart's view)."""
        for (sid, _, _), values in zip(self.lines, self._series(closes)):
            first = self.first_times.get(sid)
            points = [{"time": t, "value": round(v, 4)} for t, v in zip(times, values)
                      if v is not None and (first is None or t < first)]
            if points:
                self.series[sid].prepend(points)
                self.first_times[sid] = points[0]["time"]

    def stream(self, time_, closes):
        for (sid, _, _), v in zip(self.lines, self._last(closes)):
            if v is not None:
                self.series[sid].update({"time": time_, "value": round(v, 4)})


class ChartFeed:
    """One chart: a market, its candles and volume, and its indicators."""

    def __init__(self, chart, symbol, price, bars, now, seed):
        self.chart = chart
        self.chart_id = chart.id
        self.symbol = symbol
        self.price_id = chart.id + "-price"
        self.price = chart.series(self.price_id, "candlestick")
        self.market = Market(symbol, price, seed=seed)
        self.market.generate_history(bars, now)
        self.indicators = {ind.id: ind for ind in (Indicator(chart, "sma"), Indicator(chart, "rsi"))}
        self.annotations = [SignalMarks(chart, self.price_id), SessionBox(chart), TradePlan(chart),
                            SwingTrendLine(chart)]
        if chart.id == TREND_CHART:
            self.annotations.append(TrendOverlay(chart))
        if chart.id == FIB_CHART:
            self.annotations.append(SwingRetracement(chart, VISIBLE_BARS))

    def _place_volume(self):
        in_pane = any(ind.active and ind.kind == "rsi" for ind in self.indicators.values())
        self.chart.configure_price_scale("volume", scale_margins=VOLUME_MARGINS_ABOVE_PANE if in_pane
                                         else VOLUME_MARGINS_ALONE)

    def _show_recent_bars(self):
        bars = self.market.bars
        self.chart.set_visible_range(bars[-min(VISIBLE_BARS, len(bars))].time, bars[-1].time)

    def setup(self):
        bars = self.market.bars
        times, closes = [b.time for b in bars], self.market.closes()
        self.chart.candlestick(self.price_id, name=self.symbol, **CANDLE_OPTIONS)
        self.price.set([b.candle() for b in bars])
        self.price.set_volume([b.volume_bar() for b in bars])
        self._place_volume()
        for ind in self.indicators.values():
            # Registered first: the series creation then completes the record with its series and chart.
            ind.register()
            ind.create()
            ind.load(times, closes)
        for annotation in self.annotations:
            annotation.setup(bars)
        self._show_recent_bars()
        self.chart.watermark(self.symbol, color="rgba(255, 255, 255, 0.07)", font_size=44)

    def tick(self, new_bar):
        bar = self.market.open_bar() if new_bar else self.market.tick()
        if new_bar:
            self.market.tick()
        self.price.update(bar.candle())
        self.price.update_volume(bar.volume_bar())
        closes = self.market.closes()
        for ind in self.indicators.values():
            if ind.active:
                ind.stream(bar.time, closes)
        if new_bar:
            for annotation in self.annotations:
                annotation.bar_closed(self.market.bars)

    def load_older(self, first_time):
        """Answers history_needed: older synthetic bars in front of the first one, with their
        volume and indicator values. A request about a first bar that is no longer the
        first (answered already) is left alone."""
        if self.market.bars[0].time != first_time:
            return
        older = self.market.generate_older(OLDER_BARS)
        self.price.prepend([b.candle() for b in older], volume=[b.volume_bar() for b in older])
        bars = self.market.bars
        for ind in self.indicators.values():
            if ind.active:
                ind.prepend([b.time for b in bars], self.market.closes())
        log("[demo] %s: %d older bars from %s" % (self.chart_id, len(older), time.strftime(
            "%Y-%m-%d %H:%M", time.gmtime(older[0].time))))

    def describe_click(self, data):
        """One line of the demo's log for a click: the bar's time and the price series' values."""
        bar = data.get("values", {}).get(self.price_id)
        when = time.strftime("%Y-%m-%d %H:%M", time.gmtime(data["time"])) if data.get("time") is not None else "-"
        values = " ".join("%s %s" % (name[0].upper(), bar[name]) for name in ("open", "high", "low", "close")) \
            if isinstance(bar, dict) else "no bar"
        price = data.get("price")
        return "[demo] %s click at %s (price %s): %s %s%s" % (
            self.chart_id, when, "-" if price is None else "%.4f" % price, self.symbol, values,
            " +" + "+".join(data["modifiers"]) if data.get("modifiers") else "")

    def reparameterise(self, indicator_id, params):
        ind = self.indicators[indicator_id]
        ind.set_params(params)
        bars = self.market.bars
        log("[demo] %s %s recomputed with %s" % (self.chart_id, ind.type_name, json.dumps(ind.params)))
        # Re-registering puts the parameters actually used into the page's record.
        ind.register()
        ind.load([b.time for b in bars], self.market.closes())
        self._show_recent_bars()

    def remove(self, indicator_id):
        self.indicators[indicator_id].active = False
        log("[demo] %s stops streaming %s" % (self.chart_id, indicator_id))
        self._place_volume()


class Demo:
    def __init__(self, app, feeds):
        self.app = app
        self.feeds = feeds
        self.by_indicator = {ind_id: feed for feed in feeds for ind_id in feed.indicators}
        self.by_chart = {feed.chart_id: feed for feed in feeds}
        self.records = app.records()  # opened before the first command: no answer is missed
        self.traded = feeds[0]  # trade requests name no market: they trade the first chart's
        self.paper = PaperTrading(self.traded.market)
        self.trends = TrendRows([feed.market for feed in feeds])
        # The first chart's horizontal lines, drawn by the user (or the demo's own), are alerts.
        self.alerts = PriceAlerts(feeds[0].chart, feeds[0].price_id)

    def call(self, *calls):
        """Runs client calls in order; False when Lumora no longer reads."""
        try:
            for call in calls:
                call()
            return True
        except lumora.LumoraError:
            return False

    def start_trading(self):
        """Shows the first trend rows."""
        self.app.update_trend(self.trends.changed())

    def answer_trade(self, data):
        """Fills a trade request at the traded market's last price, or says why not."""
        try:
            position = self.paper.open(data)
        except TradeRefused as refusal:
            log("[demo] trade refused: %s" % refusal)
            self.app.notify("Trade refused: %s" % refusal, "error")
            return
        log("[demo] %s %g %s at %.4f" % (position.side, position.qty, self.traded.symbol, position.entry))
        self.app.notify("Filled %s %g %s at %.2f" % (position.side.upper(), position.qty, self.traded.symbol,
                                                     position.entry), "info")
        self.app.update_positions(self.paper.open_rows())

    def mark_trading(self):
        """After a tick: open positions at the new price, closes into the history, trends that moved."""
        closed = self.paper.mark()
        if self.paper.positions or closed:
            self.app.update_positions(self.paper.open_rows())
        if closed:
            self.app.update_history(self.paper.history_rows())
            for position, level in closed:
                self.app.notify("%s hit: %s %g closed at %.2f, P/L %+.2f" % (
                    "Take-profit" if level == "tp" else "Stop-loss", position.side.upper(), position.qty,
                    position.price, position.pnl), "success" if position.pnl > 0 else "warning")
        moved = self.trends.changed()
        if moved:
            self.app.update_trend(moved)

    def start(self):
        """Lays the charts out, fills them and lets them move together."""
        self.app.layout("2x2")
        # The trading panels take a strip below the charts: shown first, the charts are
        # filled and their recent bars put in view at the size they keep.
        self.app.set_trading_visibility(True)
        for feed in self.feeds:
            feed.setup()
        self.app.set_sync(True)
        self.alerts.setup(self.feeds[0].market.bars)
        # Clicks and drawings go to the log; scrolling left past the first bar loads older
        # history; horizontal lines on the first chart are price alerts.
        self.app.chart(0).subscribe(["clicks", "history", "drawings"], all_charts=True)

    def handle(self, record):
        """Answers one action record from Lumora."""
        data = record.data
        if record.action == "trade":
            self.answer_trade(data)
            return
        if record.action == "drawing":
            self.alerts.heard(data)
            return
        if record.action in ("click", "history_needed"):
            feed = self.by_chart.get(data.get("chartId"))
            if feed is not None and record.action == "click":
                log(feed.describe_click(data))
            elif feed is not None and data.get("seriesId") == feed.price_id:
                feed.load_older(data.get("firstTime"))
            return
        ind_id = data.get("indicator") if isinstance(data, dict) else None
        feed = self.by_indicator.get(ind_id) if isinstance(ind_id, str) else None
        if feed is None:
            return
        if record.action == "update_indicator":
            if feed.indicators[ind_id].active:
                feed.reparameterise(ind_id, data.get("params"))
        elif record.action == "remove_indicator" and feed.indicators[ind_id].active:
            feed.remove(ind_id)

    def tick(self, new_bar):
        for feed in self.feeds:
            feed.tick(new_bar)
        if new_bar:
            for text in self.alerts.bar_closed(self.feeds[0].market.bars):
                log("[demo] " + text)
                self.app.notify(text, "warning")
        self.mark_trading()

    def run(self, rate, bar_seconds, duration):
        """Stream until Lumora goes away or `duration` seconds pass; True when Lumora went away."""
        period = 1.0 / rate
        start = time.monotonic()
        next_tick, next_bar = start + period, start + bar_seconds
        while True:
            try:
                record = self.records.get(timeout=max(next_tick - time.monotonic(), 0.0))
            except TimeoutError:
                pass  # time for the next tick
            else:
                if record is None:
                    return True
                log(describe(record))
                if not self.call(lambda: self.handle(record)):
                    return True
                continue
            now = time.monotonic()
            if duration and now - start >= duration:
                return False
            new_bar = now >= next_bar
            if new_bar:
                next_bar += bar_seconds
            if not self.call(lambda: self.tick(new_bar)):
                return True
            next_tick = max(next_tick + period, now)


def parse_args(argv):
    p = argparse.ArgumentParser(description="Drive Lumora with four synthetic live markets.")
    p.add_argument("--lumora", default=None,
                   help="the Lumora executable (default: $LUMORA_EXECUTABLE, else build/lumora, else lumora on PATH)")
    p.add_argument("--bars", type=int, default=3000, help="history bars per chart")
    p.add_argument("--rate", type=float, default=4.0, help="live updates per second per chart")
    p.add_argument("--bar-seconds", type=float, default=5.0, help="seconds of streaming per new 1-minute bar")
    p.add_argument("--duration", type=float, default=None,
                   help="stop after this many seconds (0: until closed; default 0, or 30 without a display)")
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
    try:
        executable = lumora.find_executable(args.lumora)
    except FileNotFoundError as error:
        log("[demo] %s; build it first (scripts/run-demo.sh)" % error)
        return 2
    handler = LumoraLog()
    logging.getLogger("lumora").addHandler(handler)
    logging.getLogger("lumora").setLevel(logging.DEBUG)
    signal.signal(signal.SIGTERM, _interrupt)
    duration = args.duration
    if not lumora.has_display():
        if duration is None:
            duration = SMOKE_RUN_SECONDS
        log("[demo] No DISPLAY: a run of %s on a private Xvfb; nothing will be visible."
            % ("%g s" % duration if duration else "unlimited length"))
    try:
        with lumora.display_if_needed() as display:
            return run(executable, display, args, duration or 0.0)
    except KeyboardInterrupt:
        return 130
    finally:
        logging.getLogger("lumora").removeHandler(handler)


def run(executable, display, args, duration):
    try:
        # Strict: a command Lumora refuses is a fault of the demo's, raised where it waits.
        app = lumora.Lumora(executable, display=display, ready_timeout=args.ready_timeout, strict=True)
    except lumora.LumoraError as error:
        log("[demo] %s" % error)
        return 1
    try:
        log("[lumora] ready")
        seed = args.seed
        feeds = [ChartFeed(app.chart(chart_id), symbol, price, args.bars, time.time(),
                           None if seed is None else seed + k)
                 for k, (chart_id, symbol, price) in enumerate(MARKETS)]
        demo = Demo(app, feeds)
        if not demo.call(demo.start, app.wait_idle, demo.start_trading):
            log("[demo] Lumora stopped reading")
        else:
            log("[demo] streaming %g updates/s per chart; close the window to end" % args.rate)
            if not demo.run(args.rate, args.bar_seconds, duration):
                log("[demo] %g s passed, closing Lumora" % duration)
                app.terminate()
                return 0
        code = app.wait()
        log("[demo] Lumora exited with status %d" % code)
        return code if code >= 0 else 128 - code  # killed by a signal: the shell's convention
    except lumora.CommandError as error:
        log("[demo] Lumora refused a command of the demo's: %s" % error)
        return 1
    except KeyboardInterrupt:
        log("[demo] interrupted, closing Lumora")
        raise
    finally:
        app.terminate()


if __name__ == "__main__":
    sys.exit(main())
