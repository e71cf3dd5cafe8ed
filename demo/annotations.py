"""What the demo's strategy draws on a chart: an arrow with its price at every signal, a
price line at the last signal that moves to each new one, and on one chart a
trend-following stop coloured by its direction inside a price channel.

Each drawing draws through the client's Chart it is given; the controller calls it in
its own order.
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
    return {"price": round(signal.price, 4), "color": BUY_COLOUR if buy else SELL_COLOUR, "line_width": 1,
            "line_style": "dashed", "axis_label_visible": True, "title": "BUY" if buy else "SELL"}


def middle_points(channel):
    """The channel's middle line, for its carrier."""
    return [{"time": p["time"], "value": round((p["top"] + p["bottom"]) / 2, 4)} for p in channel]


def closed(bars):
    """The bars that can no longer change: all but the one being formed."""
    return bars[:-1]


class SignalMarks:
    """The strategy's signals on one chart's price series."""

    def __init__(self, chart, series_id, strategy=None):
        self.series = chart.series(series_id)
        self.line_id = chart.id + "-last-signal"
        self.strategy = strategy or SmaCross()
        self.signals = []

    def _draw_line(self, signal, first):
        if first:
            self.series.price_line(self.line_id, **price_line_options(signal))
        else:
            self.series.update_price_line(self.line_id, **price_line_options(signal))

    def setup(self, bars):
        done = closed(bars)
        self.signals = self.strategy.history([b.time for b in done], [b.close for b in done])
        self.series.set_markers([marker(s) for s in self.signals])
        if self.signals:
            self._draw_line(self.signals[-1], first=True)

    def bar_closed(self, bars):
        """After a new bar opened: the signal of the bar that just closed, if any."""
        done = closed(bars)
        signal = self.strategy.latest([b.time for b in done], [b.close for b in done])
        if signal is None:
            return
        first = not self.signals
        self.signals.append(signal)
        self.series.add_marker(**marker(signal))
        self._draw_line(signal, first)


class TrendOverlay:
    """A trend stop and a price channel on one chart, each drawn by the page on a carrier
    series of its own: the carriers give the legend their names and values and the price
    scale their range, while their own lines stay hidden."""

    def __init__(self, chart, stop=None, channel=None):
        self.chart = chart
        self.stop_id = chart.id + "-trend-stop"
        self.channel_id = chart.id + "-channel"
        self.stop = stop or TrendStop()
        self.channel = channel or Channel()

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

    def setup(self, bars):
        stops, channels = self._points(bars)
        stop = self.chart.line(self.stop_id, name="Trend stop", color=STOP_UP)
        # The segmented line first: the carrier's full load then reaches it too.
        stop.segmented_line([], width=2)
        stop.set(stops)
        channel = self.chart.line(self.channel_id, name="Channel", color=CHANNEL_UP)
        channel.set(middle_points(channels))
        channel.segmented_band(channels, opacity=CHANNEL_OPACITY)

    def bar_closed(self, bars):
        """After a new bar opened: both drawn again through the closed bar, and each
        carrier given the closed bar's final value and the new bar's first. A full load
        of a carrier would also refit the view; the drawings take their points from
        these calls instead."""
        stops, channels = self._points(bars)
        stop, channel = self.chart.series(self.stop_id), self.chart.series(self.channel_id)
        stop.segmented_line(stops)
        channel.segmented_band(channels)
        for point in stops[-2:]:
            stop.update({"time": point["time"], "value": point["value"]})
        for point in middle_points(channels[-2:]):
            channel.update(point)
