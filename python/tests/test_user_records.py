"""The callbacks for what the user does: they subscribe for the caller, hear only their own
chart or series, and a history callback's answer is prepended."""
import threading
import unittest

from . import fake
from .test_records import say

T0 = 1704447000


class UserRecordsTest(unittest.TestCase):
    def setUp(self):
        self.app = fake.start()
        self.addCleanup(self.app.terminate)

    def test_a_history_callback_subscribes_and_its_older_bars_are_prepended(self):
        asked = []
        both_asked = threading.Event()

        def older(data):
            asked.append(data["firstTime"])
            if len(asked) == 2:
                both_asked.set()
            return [] if data["firstTime"] == T0 - 120 else [(T0 - 120, 1, 2, 0.5, 1.5), (T0 - 60, 1.5, 2, 1, 1)]

        btc = self.app.chart(0).series("btc", "candlestick")
        with self.app.records("received") as stream:
            btc.on_history_needed(older)
            say(self.app,
                {"action": "history_needed", "data": {"chartId": "chart-0", "seriesId": "eth", "firstTime": T0}},
                {"action": "history_needed", "data": {"chartId": "chart-0", "seriesId": "btc", "firstTime": T0}},
                {"action": "history_needed", "data": {"chartId": "chart-0", "seriesId": "btc", "firstTime": T0 - 120}})
            subscribed, _, prepended = [stream.get(timeout=10).data for _ in range(3)]
            self.assertTrue(both_asked.wait(10))
            self.app.wait_idle(10)
            self.assertEqual(subscribed, {"action": "subscribe", "chartId": "chart-0", "events": ["history"]})
            self.assertEqual(prepended, {"action": "prepend_series_data", "chartId": "chart-0", "id": "btc", "data": [
                {"time": T0 - 120, "open": 1, "high": 2, "low": 0.5, "close": 1.5},
                {"time": T0 - 60, "open": 1.5, "high": 2, "low": 1, "close": 1}]})
            self.assertEqual(asked, [T0, T0 - 120])
            # The empty answer to the second request sent nothing.
            with self.assertRaises(TimeoutError):
                stream.get(timeout=0)

    def test_a_click_callback_hears_its_own_chart(self):
        clicks = []
        heard = threading.Event()
        with self.app.records("received") as stream:
            @self.app.chart(1).on_click
            def on_click(data):
                clicks.append(data)
                heard.set()

            self.assertEqual(stream.get(timeout=10).data, {"action": "subscribe", "chartId": "chart-1", "events": ["clicks"]})
        say(self.app, {"action": "click", "data": {"chartId": "chart-0", "time": T0}},
            {"action": "click", "data": {"chartId": "chart-1", "time": T0 + 60}})
        self.assertTrue(heard.wait(10))
        self.app.wait_idle(10)
        self.assertEqual(clicks, [{"chartId": "chart-1", "time": T0 + 60}])

    def test_a_drawing_callback_hears_its_own_chart_and_drawings_are_listed(self):
        drawings = []
        heard = threading.Event()
        with self.app.records("received") as stream:
            @self.app.chart(2).on_drawing
            def on_drawing(data):
                drawings.append(data)
                heard.set()

            self.assertEqual(stream.get(timeout=10).data, {"action": "subscribe", "chartId": "chart-2", "events": ["drawings"]})
        say(self.app, {"action": "drawing", "data": {"chartId": "chart-0", "event": "created", "id": "user-1"}},
            {"action": "drawing", "data": {"chartId": "chart-2", "event": "moved", "id": "user-2"}})
        self.assertTrue(heard.wait(10))
        self.assertEqual(self.app.chart(2).list_drawings(timeout=10), [])
        self.assertEqual(drawings, [{"chartId": "chart-2", "event": "moved", "id": "user-2"}])

    def test_drawing_points_and_styles_in_the_forms_a_trader_writes(self):
        import datetime
        with self.app.records("received") as stream:
            self.app.chart(0).drawing("zone", kind="rectangle", points=[(datetime.datetime(2024, 1, 5, 9, 30, tzinfo=datetime.timezone.utc), 99), {"time": T0 + 60, "price": 101}],
                                      style={"color": "#ef5350", "line_style": "dotted"})
            self.app.chart(0).update_drawing("zone", locked=True)
            self.assertEqual(stream.get(timeout=10).data, {
                "action": "create_drawing", "chartId": "chart-0", "id": "zone", "kind": "rectangle",
                "points": [{"time": T0, "price": 99}, {"time": T0 + 60, "price": 101}],
                "style": {"color": "#ef5350", "lineStyle": 2}})
            self.assertEqual(stream.get(timeout=10).data, {"action": "update_drawing", "chartId": "chart-0", "id": "zone", "locked": True})


if __name__ == "__main__":
    unittest.main()
