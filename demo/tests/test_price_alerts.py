import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from market import Bar  # noqa: E402
from price_alerts import ALERT_COLOUR, OWN_LINE_ID, PriceAlerts  # noqa: E402
from .recorder import Recorder  # noqa: E402
from .test_paper_trading import RecordingApp  # noqa: E402
import controller  # noqa: E402
import lumora  # noqa: E402  (on the path through controller)


def bars(closes):
    """Minute bars with these closes; the last one is still forming."""
    return [Bar(1000 + 60 * k, close) for k, close in enumerate(closes)]


def drawing(event, drawing_id, price, kind="horizontal", chart_id="chart-0"):
    return {"chartId": chart_id, "event": event, "id": drawing_id, "kind": kind,
            "points": [{"time": 1000, "price": price}], "style": {}}


class PriceAlertsTest(unittest.TestCase):
    def setUp(self):
        self.lumora = Recorder()
        self.alerts = PriceAlerts(self.lumora.chart("chart-0"), "chart-0-price")

    def test_its_own_line_lies_above_the_last_close_and_is_an_alert(self):
        self.alerts.setup(bars([100, 100]))
        [command] = self.lumora.take()
        self.assertEqual((command["action"], command["id"], command["kind"]), ("create_drawing", OWN_LINE_ID, "horizontal"))
        self.assertEqual(command["points"], [{"time": 1060, "price": 100.4}])
        self.assertEqual(command["style"]["lineStyle"], 1)
        self.assertEqual(self.alerts.levels, {OWN_LINE_ID: 100.4})

    def test_the_users_horizontal_lines_become_alerts_and_stop_being_ones(self):
        for record in [drawing("created", "user-1", 105), drawing("created", "user-2", 95),
                       drawing("moved", "user-1", 104), drawing("removed", "user-2", 95),
                       drawing("created", "user-3", 90, kind="trendline"),
                       drawing("created", "user-4", 90, chart_id="chart-1")]:
            self.alerts.heard(record)
        self.assertEqual(self.alerts.levels, {"user-1": 104})

    def test_a_bar_closing_through_a_level_is_marked_and_told_once(self):
        self.alerts.heard(drawing("created", "user-1", 104))
        self.alerts.heard(drawing("created", "user-2", 96))
        cases = [
            # [closes (the last bar still forming), texts, marker positions]
            ([100, 103, 0], [], []),
            ([103, 104, 0], ["Price alert: chart-0 closed above 104.00"], ["aboveBar"]),
            ([104, 104.5, 0], [], []),
            ([97, 95, 0], ["Price alert: chart-0 closed below 96.00"], ["belowBar"]),
            ([105, 95, 0], ["Price alert: chart-0 closed below 104.00", "Price alert: chart-0 closed below 96.00"],
             ["belowBar", "belowBar"]),
        ]
        for closes, texts, positions in cases:
            with self.subTest(closes=closes):
                self.assertEqual(self.alerts.bar_closed(bars(closes)), texts)
                markers = self.lumora.take()
                self.assertEqual([m["data"]["position"] for m in markers], positions)
                self.assertTrue(all(m["data"]["time"] == 1060 and m["data"]["color"] == ALERT_COLOUR for m in markers))


class DemoAlertsTest(unittest.TestCase):
    def test_a_line_drawn_on_the_first_chart_notifies_when_a_bar_closes_through_it(self):
        app = RecordingApp()
        charts = Recorder()
        feeds = [controller.ChartFeed(charts.chart(chart_id), symbol, price, 60, 1_700_000_000, k)
                 for k, (chart_id, symbol, price) in enumerate(controller.MARKETS)]
        demo = controller.Demo(app, feeds)
        bars = feeds[0].market.bars
        # The bar still forming will close above the level, the one before closed below it.
        level = round(bars[-1].close, 2)
        bars[-2].close, bars[-1].close = level - 1, level + 1
        demo.handle(lumora.Record("drawing", drawing("created", "user-1", level), ""))
        demo.handle(lumora.Record("drawing", drawing("created", "user-2", level, chart_id="chart-1"), ""))
        demo.tick(True)
        notes = [call for call in app.calls if call[0] == "notify"]
        self.assertEqual(notes, [("notify", "Price alert: chart-0 closed above %.2f" % level, "warning")])

if __name__ == "__main__":
    unittest.main()
