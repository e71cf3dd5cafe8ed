import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from market import Market  # noqa: E402


def assert_bar_consistent(case, bar):
    case.assertLessEqual(bar.low, min(bar.open, bar.close))
    case.assertGreaterEqual(bar.high, max(bar.open, bar.close))
    case.assertGreater(bar.low, 0)
    case.assertGreaterEqual(bar.volume, 0)


class MarketTest(unittest.TestCase):
    def test_history_is_minute_bars_ending_at_the_current_minute(self):
        m = Market("T/USD", 100.0, seed=1)
        bars = m.generate_history(500, 1_700_000_123)
        self.assertEqual(len(bars), 500)
        self.assertEqual(bars[-1].time, 1_700_000_100)
        self.assertEqual([b.time - a.time for a, b in zip(bars, bars[1:])], [60] * 499)
        for bar in bars:
            assert_bar_consistent(self, bar)
        # Each bar opens where the one before closed: no gaps in a random walk.
        self.assertTrue(all(b.open == a.close for a, b in zip(bars, bars[1:])))

    def test_older_bars_lead_into_the_first_one_without_a_gap(self):
        m = Market("T/USD", 100.0, seed=5)
        m.generate_history(10, 1_700_000_000)
        first, price = m.bars[0], m.price
        older = m.generate_older(200)
        self.assertEqual(m.bars[:200], older)
        self.assertIs(m.bars[200], first)
        bars = m.bars
        self.assertEqual([b.time - a.time for a, b in zip(bars, bars[1:])], [60] * 209)
        self.assertTrue(all(b.open == a.close for a, b in zip(bars, bars[1:])))
        for bar in older:
            assert_bar_consistent(self, bar)
        self.assertEqual(m.price, price)  # the live price walks on from where it was

    def test_same_seed_same_market(self):
        a = Market("A", 50.0, seed=3).generate_history(50, 1_700_000_000)
        b = Market("A", 50.0, seed=3).generate_history(50, 1_700_000_000)
        self.assertEqual([x.candle() for x in a], [y.candle() for y in b])

    def test_ticks_revise_the_last_bar_and_open_bar_starts_the_next(self):
        m = Market("T", 10.0, seed=2)
        m.generate_history(3, 1_700_000_000)
        last = m.bars[-1]
        volume = last.volume
        for _ in range(50):
            self.assertIs(m.tick(), last)
            assert_bar_consistent(self, last)
        self.assertGreater(last.volume, volume)
        new = m.open_bar()
        self.assertEqual((new.time, new.open, new.volume), (last.time + 60, last.close, 0.0))
        self.assertEqual(len(m.bars), 4)
        self.assertEqual(m.closes()[-1], new.close)

    def test_wire_forms(self):
        m = Market("T", 10.0, seed=4)
        bar = m.generate_history(1, 1_700_000_000)[0]
        self.assertEqual(set(bar.candle()), {"time", "open", "high", "low", "close"})
        self.assertEqual(set(bar.volume_bar()), {"time", "volume", "open", "close"})


if __name__ == "__main__":
    unittest.main()
