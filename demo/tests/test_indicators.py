import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from indicators import Rsi, Sma  # noqa: E402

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


if __name__ == "__main__":
    unittest.main()
