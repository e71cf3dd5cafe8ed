import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from signals import BUY, SELL, Signal, SmaCross  # noqa: E402


class SmaCrossTest(unittest.TestCase):
    def test_crosses_by_hand(self):
        # SMA(1) is the close, SMA(2) the mean of two: their gap is half the last change,
        # so a cross is where the closes turn.
        cases = [
            ([1, 2, 3, 2, 1, 2], [(3, 2, SELL), (5, 2, BUY)]),
            ([5, 4, 3, 2], []),                        # one trend: no cross
            ([1, 2, 2, 3, 2], [(4, 2, SELL)]),         # a flat bar (equal averages) changes no side
            ([1, 2, 2, 1], [(3, 1, SELL)]),            # up, flat, then down: the cross is at the down bar
            ([3, 2, 2, 3], [(3, 3, BUY)]),
            ([2, 2, 2], []),
            ([], []),
        ]
        for closes, crosses in cases:
            with self.subTest(closes=closes):
                times = [1000 + 60 * i for i in range(len(closes))]
                want = [Signal(times[i], price, side) for i, price, side in crosses]
                self.assertEqual(SmaCross(1, 2).history(times, closes), want)

    def test_live_checks_find_the_history_signals(self):
        # A bar at a time, as the demo streams: each closed bar's check finds exactly the
        # signals that the whole history shows.
        rng = random.Random(7)
        closes = [100.0]
        for _ in range(400):
            closes.append(closes[-1] * (1 + rng.gauss(0, 0.01)))
        times = [60 * i for i in range(len(closes))]
        strategy = SmaCross(5, 12)
        live = [s for k in range(1, len(closes) + 1) if (s := strategy.latest(times[:k], closes[:k]))]
        history = strategy.history(times, closes)
        self.assertEqual(live, history)
        self.assertGreater(len(history), 5)
        self.assertEqual({s.side for s in history}, {BUY, SELL})
        self.assertTrue(all(a.side != b.side for a, b in zip(history, history[1:])), "signals alternate")

    def test_fast_must_be_shorter(self):
        for fast, slow in ((5, 5), (10, 3), (0, 3)):
            with self.subTest(fast=fast, slow=slow), self.assertRaises(ValueError):
                SmaCross(fast, slow)


if __name__ == "__main__":
    unittest.main()
