import os
import sys
import unittest

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)

from market import Market  # noqa: E402
from trend_rows import TrendRows, trend  # noqa: E402


class TrendTest(unittest.TestCase):
    def test_moving_averages_give_up_down_or_neutral_strong_when_far_apart(self):
        cases = [
            ([100.0 + i for i in range(30)], "up strong"),
            ([100.0 - i for i in range(30)], "down strong"),
            ([100.0 + i * 0.01 for i in range(30)], "up"),
            ([100.0 - i * 0.01 for i in range(30)], "down"),
            ([100.0] * 30, "neutral"),
            ([100.0 + (i % 2) * 0.01 for i in range(30)], "neutral"),  # within the band
            ([100.0 + i for i in range(10)], "neutral"),  # too short for the slow average
        ]
        for closes, want in cases:
            with self.subTest(want=want, first=closes[:2]):
                self.assertEqual(trend(closes), want)

    def test_rows_are_sent_when_they_change(self):
        rising = Market("UP/USD", 100.0, seed=1)
        rising.closes = lambda: [100.0 + i for i in range(30)]
        flat = Market("FLAT/USD", 100.0, seed=2)
        flat.closes = lambda: [100.0] * 30
        rows = TrendRows([rising, flat])
        self.assertEqual(rows.changed(), {"UP/USD": "up strong", "FLAT/USD": "neutral"})
        self.assertEqual(rows.changed(), {})
        flat.closes = lambda: [100.0 - i for i in range(30)]
        self.assertEqual(rows.changed(), {"FLAT/USD": "down strong"})


if __name__ == "__main__":
    unittest.main()
