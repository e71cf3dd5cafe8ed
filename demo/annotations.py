"""What the demo's strategy draws on a chart: an arrow with its price at every signal, a
price line at the last signal that moves to each new one, and on one chart a
trend-following stop coloured by its direction inside a price channel.

Everything here builds commands only; the controller sends them in its own order.
"""

from indicators import Channel, TrendStop
from signals import BUY, SmaCross

BUY_COLOUR, SELL_COLOUR = "#26a69a", "#ef5350"
STOP_UP, STOP_DOWN = "#4caf50", "#ff5252"
CHANNEL_UP, CHANNEL_DOWN = "#2962ff", "#ab47bc"
CHANNEL_OPACITY = 0.15


def price_text(price):
    return "%.2f" % price if price >= 1 else "%.4f" % price


def marker(signal):
    buy = signal.side == BUY
    return {"id": "signal-%d" % signal.time, "time": signal.time,
            "position": "belowBar" if buy else "aboveBar", "shape": "arrowUp" if buy else "arrowDown",
            "color": BUY_COLOUR if buy else SELL_COLOUR,
            "text": "%s %s" % ("BUY" if buy else "SELL", price_text(signal.price))}


def price_line_options(signal):
    """At the signal's close as the candles show it (to 4 decimals)."""
    buy = signal.side == BUY
    return {"price": round(signal.price, 4), "color": BUY_COLOUR if buy else SELL_COLOUR, "lineWidth": 1,
            "lineStyle": 2, "axisLabelVisible": True, "title": "BUY" if buy else "SELL"}


def middle_points(channel):
    """The channel's middle line, for its carrier."""
    return [{"time": p["time"], "value": round((p["top"] + p["bottom"]) / 2, 4)} for p in channel]


def closed(bars):
    """The bars that can no longer change: all but the one being formed."""
    return bars[:-1]


class SignalMarks:
    """The strategy's signals on one chart's price series."""

    def __init__(self, chart_id, series_id, strategy=None):
        self.chart_id = chart_id
        self.series_id = series_id
        self.line_id = chart_id + "-last-signal"
        self.strategy = strategy or SmaCross()
        self.signals = []

    def _cmd(self, action, **fields):
        return dict(action=action, chartId=self.chart_id, id=self.series_id, **fields)

    def _line_command(self, signal, first):
        if first:
            return self._cmd("create_price_line", line_id=self.line_id, options=price_line_options(signal))
        return self._cmd("update_price_line", line_id=self.line_id, options=price_line_options(signal))

    def setup_commands(self, bars):
        done = closed(bars)
        self.signals = self.strategy.history([b.time for b in done], [b.close for b in done])
        cmds = [self._cmd("add_markers_bulk", data=[marker(s) for s in self.signals])]
        if self.signals:
            cmds.append(self._line_command(self.signals[-1], first=True))
        return cmds

    def bar_closed_commands(self, bars):
        """After a new bar opened: the signal of the bar that just closed, if any."""
        done = closed(bars)
        signal = self.strategy.latest([b.time for b in done], [b.close for b in done])
        if signal is None:
            return []
        first = not self.signals
        self.signals.append(signal)
        return [self._cmd("add_marker", data=marker(signal)), self._line_command(signal, first)]


class TrendOverlay:
    """A trend stop and a price channel on one chart, each drawn by the page on a carrier
    series of its own: the carriers give the legend their names and values and the price
    scale their range, while their own lines stay hidden."""

    def __init__(self, chart_id, stop=None, channel=None):
        self.chart_id = chart_id
        self.stop_id = chart_id + "-trend-stop"
        self.channel_id = chart_id + "-channel"
        self.stop = stop or TrendStop()
        self.channel = channel or Channel()

    def _cmd(self, action, series_id, **fields):
        return dict(action=action, chartId=self.chart_id, id=series_id, **fields)

    def _points(self, bars):
        highs, lows, closes = [b.high for b in bars], [b.low for b in bars], [b.close for b in bars]
        stops, channels = [], []
        for bar, stop, channel in zip(bars, self.stop.series(highs, lows, closes), self.channel.series(highs, lows)):
            if stop is not None:
                value, rising = stop
                stops.append({"time": bar.time, "value": round(value, 4), "color": STOP_UP if rising else STOP_DOWN})
            if channel is not None and stop is not None:
                top, bottom = channel
                channels.append({"time": bar.time, "top": round(top, 4), "bottom": round(bottom, 4),
                                 "color": CHANNEL_UP if stop[1] else CHANNEL_DOWN})
        return stops, channels

    def setup_commands(self, bars):
        stops, channels = self._points(bars)
        return [
            # The segmented line first: the carrier's full load then reaches it too.
            self._cmd("create_line_series", self.stop_id, name="Trend stop", options={"color": STOP_UP}),
            self._cmd("create_segmented_line", self.stop_id, options={"width": 2}, data=[]),
            self._cmd("set_series_data", self.stop_id, data=stops),
            self._cmd("create_line_series", self.channel_id, name="Channel", options={"color": CHANNEL_UP}),
            self._cmd("set_series_data", self.channel_id, data=middle_points(channels)),
            self._cmd("create_segmented_band", self.channel_id, options={"opacity": CHANNEL_OPACITY},
                      data=channels),
        ]

    def bar_closed_commands(self, bars):
        """After a new bar opened: both drawn again through the closed bar, and each
        carrier given the closed bar's final value and the new bar's first. A full load
        of a carrier would also refit the view; the drawings take their points from
        these commands instead."""
        stops, channels = self._points(bars)
        middles = middle_points(channels[-2:])
        return ([self._cmd("create_segmented_line", self.stop_id, data=stops),
                 self._cmd("create_segmented_band", self.channel_id, data=channels)]
                + [self._cmd("update_series_data", self.stop_id, data={"time": p["time"], "value": p["value"]})
                   for p in stops[-2:]]
                + [self._cmd("update_series_data", self.channel_id, data=p) for p in middles])
