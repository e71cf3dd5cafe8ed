import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import controller  # noqa: E402
from indicators import Sma  # noqa: E402
from .recorder import Recorder  # noqa: E402

NOW = 1_700_000_000


class HistoryOnDemandTest(unittest.TestCase):
    def setUp(self):
        self.lumora = Recorder()
        self.lumora.register_indicator = lambda *args, **kwargs: None  # the window's, not the chart's
        self.feed = controller.ChartFeed(self.lumora.chart("chart-1"), "QRV/EUR", 23.5, 300, NOW, seed=7)
        self.feed.setup()
        self.loaded = {c["id"]: c["data"] for c in self.lumora.take() if c["action"] == "set_series_data"}

    def test_older_bars_their_volume_and_indicator_values_go_before_the_first_ones(self):
        first = self.feed.market.bars[0].time
        self.feed.load_older(first)
        sent = {c["id"]: c for c in self.lumora.take()}
        self.assertEqual({c["action"] for c in sent.values()}, {"prepend_series_data"})
        price = sent["chart-1-price"]
        times = [p["time"] for p in price["data"]]
        self.assertEqual(times, list(range(first - 60 * controller.OLDER_BARS, first, 60)))
        self.assertEqual([b["time"] for b in price["volume"]], times)
        # The lines go on without a gap: every time before their first point, each value
        # the indicator's of the whole history.
        closes = self.feed.market.closes()
        sma = Sma(20).series(closes)
        all_times = [b.time for b in self.feed.market.bars]
        for sid in ("chart-1-sma-sma", "chart-1-rsi-rsi", "chart-1-rsi-signal"):
            points = sent[sid]["data"]
            self.assertEqual(points[-1]["time"] + 60, self.loaded[sid][0]["time"], sid)
        expected = [round(v, 4) for t, v in zip(all_times, sma) if v is not None and t < self.loaded["chart-1-sma-sma"][0]["time"]]
        self.assertEqual([p["value"] for p in sent["chart-1-sma-sma"]["data"]], expected)

        # A request about a first bar answered already sends nothing; the next one is answered.
        self.feed.load_older(first)
        self.assertEqual(self.lumora.take(), [])
        self.feed.load_older(times[0])
        self.assertEqual(len(self.lumora.take()[0]["data"]), controller.OLDER_BARS)

    def test_a_click_is_logged_with_the_bar_s_values(self):
        bar = self.feed.market.bars[-2]
        line = self.feed.describe_click({"chartId": "chart-1", "time": bar.time, "price": 23.41234, "modifiers": ["shift"],
                                         "values": {"chart-1-price": bar.candle(), "chart-1-sma-sma": 23.4}})
        candle = bar.candle()
        self.assertEqual(line, "[demo] chart-1 click at 2023-11-14 %s (price 23.4123): QRV/EUR O %s H %s L %s C %s +shift" % (
            controller.time.strftime("%H:%M", controller.time.gmtime(bar.time)),
            candle["open"], candle["high"], candle["low"], candle["close"]))


if __name__ == "__main__":
    unittest.main()
