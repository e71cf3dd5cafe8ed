"""Indicator maths for the demo: simple moving average, Wilder's RSI, a trend-following
stop and a price channel.

SMA and RSI offer `series(closes)`, the whole history (None where it is not defined
yet), and `last(closes)`, the value for the last close, which may still be revised
while its bar is forming. `last` keeps the state of the closed bars, so a live tick
costs O(1) for RSI and O(length) for the SMA. The stop and the channel read highs and
lows too and offer `series` only: the demo draws them anew when a bar closes.
"""

from collections import deque


class Sma:
    def __init__(self, length):
        if length < 1:
            raise ValueError("SMA length must be at least 1")
        self.length = length

    def series(self, closes):
        n = self.length
        out = [None] * len(closes)
        total = 0.0
        for i, c in enumerate(closes):
            total += c
            if i >= n:
                total -= closes[i - n]
            if i >= n - 1:
                out[i] = total / n
        return out

    def last(self, closes):
        if len(closes) < self.length:
            return None
        return sum(closes[-self.length:]) / self.length


def _rsi_value(avg_gain, avg_loss):
    if avg_loss == 0.0:
        return 50.0 if avg_gain == 0.0 else 100.0
    return 100.0 - 100.0 / (1.0 + avg_gain / avg_loss)


class Rsi:
    """RSI with Wilder's smoothing, plus a signal line: the SMA of the RSI."""

    def __init__(self, length=14, signal=9):
        if length < 1 or signal < 1:
            raise ValueError("RSI length and signal must be at least 1")
        self.length = length
        self.signal = signal
        self._reset()

    def _reset(self):
        self._committed = 0          # closes folded into the state below
        self._prev = None            # last committed close
        self._seed = (0.0, 0.0, 0)   # sums of gains and losses until the first average
        self._avg = None             # (avg_gain, avg_loss) after the committed closes
        self._rsi_tail = deque(maxlen=self.signal - 1)  # committed RSI values the signal needs

    def _fold(self, change):
        """(avg, seed) after one more change; avg stays None until `length` changes exist."""
        gain, loss = max(change, 0.0), max(-change, 0.0)
        n = self.length
        if self._avg is not None:
            return ((self._avg[0] * (n - 1) + gain) / n, (self._avg[1] * (n - 1) + loss) / n), self._seed
        g, l, count = self._seed[0] + gain, self._seed[1] + loss, self._seed[2] + 1
        return ((g / n, l / n) if count == n else None), (g, l, count)

    def _peek(self, close):
        if self._prev is None:
            return None, None, None, None
        avg, seed = self._fold(close - self._prev)
        if avg is None:
            return None, None, avg, seed
        rsi = _rsi_value(*avg)
        signal = None
        if len(self._rsi_tail) == self.signal - 1:
            signal = (sum(self._rsi_tail) + rsi) / self.signal
        return rsi, signal, avg, seed

    def _commit(self, close):
        rsi, signal, avg, seed = self._peek(close)
        if self._prev is not None:
            self._avg, self._seed = avg, seed
            if rsi is not None:
                self._rsi_tail.append(rsi)
        self._prev = close
        self._committed += 1
        return rsi, signal

    def last(self, closes):
        """(rsi, signal) at the last close; the closes before it are taken as final."""
        if len(closes) <= self._committed:
            self._reset()  # the history was replaced; start over
        for c in closes[self._committed:len(closes) - 1]:
            self._commit(c)
        if not closes:
            return None, None
        rsi, signal, _, _ = self._peek(closes[-1])
        return rsi, signal

    def series(self, closes):
        """Lists of RSI and signal values, one per close; leaves the state at the last close."""
        self._reset()
        rsi_out, signal_out = [], []
        for c in closes[:-1]:
            rsi, signal = self._commit(c)
            rsi_out.append(rsi)
            signal_out.append(signal)
        if closes:
            rsi, signal, _, _ = self._peek(closes[-1])
            rsi_out.append(rsi)
            signal_out.append(signal)
        return rsi_out, signal_out


class TrendStop:
    """A stop that trails the price at `multiplier` average true ranges (Wilder's, over
    `length` bars) from the middle of each bar, and flips side when a close crosses it:
    under the price while the trend is up, over it while it is down."""

    def __init__(self, length=10, multiplier=3.0):
        if length < 1 or multiplier <= 0:
            raise ValueError("the stop's length must be at least 1 and its multiplier positive")
        self.length = length
        self.multiplier = multiplier

    def series(self, highs, lows, closes):
        """One (stop, rising) pair per bar, None until the average true range exists."""
        n = self.length
        out = [None] * len(closes)
        atr = upper = lower = None
        rising = True
        true_ranges = []
        for i, (high, low, close) in enumerate(zip(highs, lows, closes)):
            prev = closes[i - 1] if i else None
            true_range = high - low if prev is None else max(high - low, abs(high - prev), abs(low - prev))
            if atr is None:
                true_ranges.append(true_range)
                if len(true_ranges) < n:
                    continue
                atr = sum(true_ranges) / n
            else:
                atr = (atr * (n - 1) + true_range) / n
            middle = (high + low) / 2
            band_upper, band_lower = middle + self.multiplier * atr, middle - self.multiplier * atr
            # Each side only tightens while the price stays on its side of it.
            upper = band_upper if upper is None or band_upper < upper or prev > upper else upper
            lower = band_lower if lower is None or band_lower > lower or prev < lower else lower
            if rising and close < lower:
                rising = False
            elif not rising and close > upper:
                rising = True
            out[i] = (lower if rising else upper, rising)
        return out


class Channel:
    """The highest high and the lowest low of the last `length` bars."""

    def __init__(self, length=20):
        if length < 1:
            raise ValueError("the channel's length must be at least 1")
        self.length = length

    def series(self, highs, lows):
        """One (top, bottom) pair per bar, None until `length` bars exist."""
        n = self.length
        return [None if i < n - 1 else (max(highs[i - n + 1:i + 1]), min(lows[i - n + 1:i + 1]))
                for i in range(len(highs))]
