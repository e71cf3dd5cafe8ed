"""The demo's simple strategy: buy when a fast SMA of the closes crosses above a slow one,
sell when it crosses below. A signal is the closed bar where the cross happened, its
close as the price, and the side.

Signals are read on closed bars only: the bar being formed still moves, and a cross
inside it may undo itself before it closes. A bar where the two averages are equal
changes no side: the cross is where the gap between them takes the other sign.
"""

from collections import namedtuple

from indicators import Sma

Signal = namedtuple("Signal", "time price side")  # side: "buy" or "sell"

BUY, SELL = "buy", "sell"


class SmaCross:
    def __init__(self, fast=20, slow=50):
        if not 1 <= fast < slow:
            raise ValueError("the fast SMA must be shorter than the slow one")
        self.fast = Sma(fast)
        self.slow = Sma(slow)

    def history(self, times, closes):
        """Every signal over the closed bars given, oldest first."""
        signals = []
        side = None  # of the last gap that was not zero
        for t, close, fast, slow in zip(times, closes, self.fast.series(closes), self.slow.series(closes)):
            if fast is None or slow is None or fast == slow:
                continue
            now = BUY if fast > slow else SELL
            if side is not None and now != side:
                signals.append(Signal(t, close, now))
            side = now
        return signals

    def latest(self, times, closes):
        """The signal of the last closed bar (the last of `closes`), or None: what a live
        strategy checks each time a bar closes. It reads the whole history, which the
        demo's few thousand bars make cheap once a bar."""
        signals = self.history(times, closes)
        return signals[-1] if signals and signals[-1].time == times[-1] else None
