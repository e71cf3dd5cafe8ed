import os
import sys
import types
import unittest

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)

import controller  # noqa: E402
import lumora  # noqa: E402  (on the path through controller)
from paper_trading import PaperTrading, TradeRefused  # noqa: E402

from .recorder import Recorder  # noqa: E402


class FixedMarket:
    """A market whose price the test sets."""

    def __init__(self, price):
        self.price = price


def request(side="buy", qty=1, tp=None, sl=None):
    return {"side": side, "qty": qty, "tp": tp, "sl": sl}


class OpeningTest(unittest.TestCase):
    def test_refusals_name_the_reason(self):
        paper = PaperTrading(FixedMarket(100.0))
        cases = [
            (None, "no order"),
            (request(side="hold"), "buy or sell"),
            (request(qty=None), "positive number"),   # an empty quantity field
            (request(qty=0), "positive number"),
            (request(qty=True), "positive number"),
            (request(tp="x"), "TP must be a positive price"),
            (request(sl=-5), "SL must be a positive price"),
            (request(tp=99), "TP of a buy must be above the price 100.00"),
            (request(sl=101), "SL of a buy must be below the price 100.00"),
            (request(side="sell", tp=101), "TP of a sell must be below the price 100.00"),
            (request(side="sell", sl=100), "SL of a sell must be above the price 100.00"),
        ]
        for data, reason in cases:
            with self.subTest(data=data):
                with self.assertRaisesRegex(TradeRefused, reason):
                    paper.open(data)
        self.assertEqual(paper.positions, [])

    def test_a_fill_opens_at_the_last_price_and_zero_levels_mean_none(self):
        market = FixedMarket(100.0)
        paper = PaperTrading(market)
        paper.open(request(qty=2, tp=0, sl=95))
        self.assertEqual(paper.open_rows(), [{"side": "buy", "qty": 2.0, "entry": 100.0, "price": 100.0,
                                              "tp": None, "sl": 95.0, "pnl": 0.0}])


class MarkingTest(unittest.TestCase):
    def test_pnl_follows_the_price_and_levels_close_into_the_history(self):
        market = FixedMarket(100.0)
        paper = PaperTrading(market)
        paper.open(request("buy", 2, tp=110, sl=95))
        paper.open(request("sell", 1, tp=90, sl=105))
        # [price, open P/Ls after marking, closed (side, level) this step]
        steps = [
            (104, [8.0, -4.0], []),
            (106, [12.0], [("sell", "sl")]),   # the sell's stop-loss is crossed
            (109.5, [19.0], []),
            (110, [], [("buy", "tp")]),         # reached exactly
            (80, [], []),
        ]
        for price, open_pnls, closed in steps:
            with self.subTest(price=price):
                market.price = price
                self.assertEqual([(p.side, level) for p, level in paper.mark()], closed)
                self.assertEqual([row["pnl"] for row in paper.open_rows()], open_pnls)
        self.assertEqual(paper.history_rows(), [
            {"side": "sell", "qty": 1.0, "entry": 100.0, "exit": 106.0, "pnl": -6.0},
            {"side": "buy", "qty": 2.0, "entry": 100.0, "exit": 110.0, "pnl": 20.0},
        ])


class RecordingApp:
    """Stands in for lumora.Lumora: records the client calls the demo makes."""

    def __init__(self):
        self.calls = []

    def records(self):
        return None

    def chart(self, index):
        def subscribe(events, all_charts=False):
            self.calls.append(("subscribe", index, tuple(events), all_charts))
        return types.SimpleNamespace(subscribe=subscribe)

    def __getattr__(self, name):
        return lambda *args: self.calls.append((name, *args))


class DemoTradingTest(unittest.TestCase):
    def setUp(self):
        self.app = RecordingApp()
        charts = Recorder()
        feeds = [controller.ChartFeed(charts.chart(chart_id), symbol, price, 60, 1_700_000_000, k)
                 for k, (chart_id, symbol, price) in enumerate(controller.MARKETS)]
        self.demo = controller.Demo(self.app, feeds)
        self.market = feeds[0].market

    def test_the_panels_show_before_the_charts_fill_and_the_trend_has_a_row_per_market(self):
        for feed in self.demo.feeds:
            feed.setup = lambda: self.app.calls.append(("setup",))
        self.demo.start()
        # Shown first, the panels' strip has taken its room before the recent bars are put in view.
        self.assertEqual(self.app.calls, [("layout", "2x2"), ("set_trading_visibility", True)] + [("setup",)] * 4
                         + [("set_sync", True), ("subscribe", 0, ("clicks", "history", "drawings"), True)])
        self.app.calls.clear()
        self.demo.start_trading()
        (name, rows), = self.app.calls
        self.assertEqual(name, "update_trend")
        self.assertEqual(sorted(rows), sorted(symbol for _, symbol, _ in controller.MARKETS))

    def test_a_trade_request_opens_a_position_that_closes_at_its_take_profit(self):
        price = self.market.price
        self.demo.handle(lumora.Record("trade", request("buy", 3, tp=round(price * 1.01, 4)), ""))
        names = [call[0] for call in self.app.calls]
        self.assertEqual(names, ["notify", "update_positions"])
        self.assertIn("Filled BUY 3 LUMA/USD", self.app.calls[0][1])
        self.assertEqual(self.app.calls[1][1][0]["entry"], round(price, 4))

        self.app.calls.clear()
        self.market.price = price * 1.02
        self.demo.mark_trading()
        calls = {call[0]: call[1:] for call in self.app.calls}
        self.assertEqual(calls["update_positions"], ([],))
        (history,) = calls["update_history"]
        self.assertEqual(len(history), 1)
        self.assertAlmostEqual(history[0]["pnl"], 3 * price * 0.02, places=3)
        self.assertIn("Take-profit hit: BUY 3", calls["notify"][0])

    def test_a_refused_request_is_explained_and_opens_nothing(self):
        self.demo.handle(lumora.Record("trade", request("buy", None), ""))
        self.assertEqual(self.app.calls, [("notify", "Trade refused: the quantity must be a positive number", "error")])
        self.assertEqual(self.demo.paper.positions, [])

    def test_without_open_positions_marking_sends_no_positions(self):
        self.demo.trends.changed()
        self.demo.mark_trading()
        self.assertNotIn("update_positions", [call[0] for call in self.app.calls])


if __name__ == "__main__":
    unittest.main()
