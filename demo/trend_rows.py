"""The trend panel's rows: one per market, "up", "down" or "neutral" from a fast and a
slow moving average of its closes, "up strong" or "down strong" when they lie far apart
(the panel colours a value by its first word). Nothing here talks to Lumora."""

from indicators import Sma

FAST, SLOW = 9, 21
# Averages closer than this fraction of the price read as no trend, so a flat market
# does not flicker between up and down.
NEUTRAL_BAND = 0.0005
# Averages further apart than this fraction make a strong trend.
STRONG_BAND = 0.01


_FAST_AVERAGE, _SLOW_AVERAGE = Sma(FAST), Sma(SLOW)


def trend(closes):
    fast_value, slow_value = _FAST_AVERAGE.last(closes), _SLOW_AVERAGE.last(closes)
    if fast_value is None or slow_value is None or slow_value == 0:
        return "neutral"
    gap = (fast_value - slow_value) / slow_value
    if abs(gap) <= NEUTRAL_BAND:
        return "neutral"
    direction = "up" if gap > 0 else "down"
    return f"{direction} strong" if abs(gap) > STRONG_BAND else direction


class TrendRows:
    """The rows of several markets, keyed by symbol; `changed()` gives only what moved."""

    def __init__(self, markets):
        self.markets = markets
        self.shown = {}

    def changed(self):
        rows = {market.symbol: trend(market.closes()) for market in self.markets}
        moved = {symbol: value for symbol, value in rows.items() if self.shown.get(symbol) != value}
        self.shown.update(moved)
        return moved
