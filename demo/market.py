"""A synthetic market: random-walk candles with volume, for the demo.

Nothing here talks to Lumora; the controller turns bars into commands.
Prices move by a small Gaussian step per tick, scaled to the price so that
a series never goes negative and keeps a similar look at any level.
"""

import random

BAR_SECONDS = 60


class Bar:
    __slots__ = ("time", "open", "high", "low", "close", "volume")

    def __init__(self, time, price, volume=0.0):
        self.time = time
        self.open = self.high = self.low = self.close = price
        self.volume = volume

    def move_to(self, price, traded):
        self.close = price
        self.high = max(self.high, price)
        self.low = min(self.low, price)
        self.volume += traded

    def candle(self):
        return {"time": self.time, "open": round(self.open, 4), "high": round(self.high, 4),
                "low": round(self.low, 4), "close": round(self.close, 4)}

    def volume_bar(self):
        return {"time": self.time, "volume": round(self.volume, 2),
                "open": round(self.open, 4), "close": round(self.close, 4)}


class Market:
    """One symbol. `bars` holds the history and, last, the bar being formed."""

    TICKS_PER_BAR = 12  # history bars are built from this many ticks each

    def __init__(self, symbol, start_price, volatility=0.002, seed=None, interval=BAR_SECONDS):
        self.symbol = symbol
        self.price = float(start_price)
        self.volatility = volatility
        self.interval = interval
        self.rng = random.Random(seed)
        self.bars = []

    def _step(self):
        # Multiplicative step; the floor keeps a pathological walk above zero.
        self.price = max(self.price * (1.0 + self.rng.gauss(0.0, self.volatility)), 0.01)
        return self.price

    def _traded(self):
        return self.rng.expovariate(1.0) * 40.0

    def generate_history(self, count, end_time):
        """Build `count` bars, the last one opening at `end_time` rounded down to the interval."""
        last_open = int(end_time) // self.interval * self.interval
        first = last_open - (count - 1) * self.interval
        self.bars = []
        for k in range(count):
            bar = Bar(first + k * self.interval, self.price)
            for _ in range(self.TICKS_PER_BAR):
                bar.move_to(self._step(), self._traded())
            self.bars.append(bar)
        return self.bars

    def generate_older(self, count):
        """Build `count` bars before the first one, walking back in time from its open, and
        put them in front of the history; returns them, oldest first."""
        first = self.bars[0]
        price = first.open
        older = []
        for k in range(1, count + 1):
            # Walked backwards: the walk starts at the later bar's open, this bar's close,
            # and ends at this bar's open.
            bar = Bar(first.time - k * self.interval, price)
            for _ in range(self.TICKS_PER_BAR):
                price = max(price * (1.0 + self.rng.gauss(0.0, self.volatility)), 0.01)
                bar.move_to(price, self._traded())
            bar.open, bar.close = bar.close, bar.open
            older.append(bar)
        older.reverse()
        self.bars[:0] = older
        return older

    def tick(self):
        """Move the price once inside the current bar; returns that bar."""
        bar = self.bars[-1]
        bar.move_to(self._step(), self._traded())
        return bar

    def open_bar(self):
        """Close the current bar and open the next one at the previous close."""
        prev = self.bars[-1]
        bar = Bar(prev.time + self.interval, prev.close)
        self.bars.append(bar)
        return bar

    def closes(self):
        return [b.close for b in self.bars]
