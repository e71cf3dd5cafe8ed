import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from indicators import Channel, Rsi, Sma, TrendStop  # noqa: E402

# RSI(3) by hand for closes 10, 11, 10.5, 11.5, 11, 12 (changes +1, -.5, +1, -.5, +1):
#   i=3: gains 2/3, losses 1/6           -> RS 4    -> 80
#   i=4: (2/3*2+0)/3=4/9, (1/6*2+.5)/3=5/18 -> RS 1.6 -> 100-100/2.6
#   i=5: (4/9*2+1)/3=17/27, (5/18*2)/3=5/27 -> RS 3.4 -> 100-100/4.4
RSI_CLOSES = [10, 11, 10.5, 11.5, 11, 12]
RSI3 = [None, None, None, 80.0, 100 - 100 / 2.6, 100 - 100 / 4.4]
SIGNAL2 = [None, None, None, None, (80.0 + RSI3[4]) / 2, (RSI3[4] + RSI3[5]) / 2]


def assert_series(case, got, want):
    case.assertEqual(len(got), len(want))
    for g, w in zip(got, want):
        if w is None:
            case.assertIsNone(g)
        else:
            case.assertAlmostEqual(g, w, places=9)


class SmaTest(unittest.TestCase):
    def test_series_by_hand(self):
        cases = [
            (3, [1, 2, 3, 4, 5], [None, None, 2, 3, 4]),
            (1, [5, 7], [5, 7]),
            (2, [4, 8, 2], [None, 6, 5]),
            (4, [1, 2, 3], [None, None, None]),
        ]
        for length, closes, want in cases:
            with self.subTest(length=length, closes=closes):
                assert_series(self, Sma(length).series(closes), want)
                self.assertEqual(Sma(length).last(closes), want[-1])

    def test_rejects_zero_length(self):
        with self.assertRaises(ValueError):
            Sma(0)


class RsiTest(unittest.TestCase):
    def test_series_by_hand(self):
        rsi, signal = Rsi(3, 2).series(RSI_CLOSES)
        assert_series(self, rsi, RSI3)
        assert_series(self, signal, SIGNAL2)

    def test_one_directional_and_flat_markets(self):
        cases = [
            ([1, 2, 3, 4, 5], 100.0),
            ([5, 4, 3, 2, 1], 0.0),
            ([3, 3, 3, 3, 3], 50.0),
        ]
        for closes, want in cases:
            with self.subTest(closes=closes):
                self.assertEqual(Rsi(3, 1).series(closes)[0][-1], want)

    def test_streaming_matches_full_recomputation(self):
        # A live bar is revised several times before the next opens; each
        # streamed value must equal the value computed over the whole history.
        rng = random.Random(7)
        closes = [100.0]
        stream = Rsi(14, 9)
        for _ in range(120):
            if rng.random() < 0.3:
                closes.append(closes[-1])
            closes[-1] += rng.uniform(-1, 1)
            got = stream.last(closes)
            full_rsi, full_signal = Rsi(14, 9).series(closes)
            self.assertEqual(got, (full_rsi[-1], full_signal[-1]))
        self.assertIsNotNone(got[1])

    def test_last_starts_over_when_history_is_replaced(self):
        stream = Rsi(3, 2)
        stream.last([float(x) for x in range(40)])
        self.assertEqual(stream.last(RSI_CLOSES), (RSI3[-1], SIGNAL2[-1]))


class TrendStopTest(unittest.TestCase):
    # Length 1, multiplier 1: the average true range is the bar's own true range.
    #   bar 0: range 2, middle 10 -> bands 12 / 8; rising, stop 8
    #   bar 1: range 2, middle 11 -> bands 13 / 9; the upper keeps 12, the lower tightens to 9
    #   bar 2: range 4 (11 -> 7), middle 9 -> bands 13 / 5; keeps 12 / 9; the close 7 breaks 9: falling, stop 12
    #   bar 3: range 2, middle 8 -> bands 10 / 6; the upper tightens to 10; the lower resets to 6 (7 was under 9)
    #   bar 4: range 5 (8 -> 13), middle 11 -> bands 16 / 6; keeps 10 / 6; the close 12.5 breaks 10: rising, stop 6
    BARS = [(11, 9, 10), (12, 10, 11), (11, 7, 7), (9, 7, 8), (13, 9, 12.5)]

    def test_by_hand(self):
        highs, lows, closes = zip(*self.BARS)
        self.assertEqual(TrendStop(1, 1.0).series(highs, lows, closes),
                         [(8, True), (9, True), (12, False), (10, False), (6, True)])

    def test_waits_for_its_average_range(self):
        highs, lows, closes = zip(*self.BARS)
        got = TrendStop(3, 1.0).series(highs, lows, closes)
        self.assertEqual(got[:2], [None, None])
        # bar 2: the mean of the ranges 2, 2, 4; middle 9 -> bands 9 + 8/3 and 9 - 8/3
        self.assertAlmostEqual(got[2][0], 9 - 8 / 3)
        self.assertTrue(got[2][1])

    def test_the_stop_stays_on_its_side_of_the_close(self):
        rng = random.Random(3)
        price, bars = 100.0, []
        for _ in range(500):
            moves = [price * (1 + rng.gauss(0, 0.004)) for _ in range(6)]
            bars.append((max(price, *moves), min(price, *moves), moves[-1]))
            price = moves[-1]
        highs, lows, closes = zip(*bars)
        stops = TrendStop().series(highs, lows, closes)
        flips = 0
        for close, point, before in zip(closes[1:], stops[1:], stops):
            if point is None:
                continue
            stop, rising = point
            self.assertTrue(stop <= close if rising else stop >= close)
            flips += before is not None and before[1] != rising
        self.assertGreater(flips, 3)


class ChannelTest(unittest.TestCase):
    def test_by_hand(self):
        self.assertEqual(Channel(3).series([1, 3, 2, 5, 4], [0, 1, 1, 2, 3]),
                         [None, None, (3, 0), (5, 1), (5, 1)])
        self.assertEqual(Channel(1).series([2], [1]), [(2, 1)])


if __name__ == "__main__":
    unittest.main()
