import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from annotations import BUY_COLOUR, SELL_COLOUR, SignalMarks, TrendOverlay  # noqa: E402
from market import Bar  # noqa: E402
from signals import SmaCross  # noqa: E402
from .recorder import Recorder  # noqa: E402


def bars(closes):
    out = []
    for k, close in enumerate(closes):
        bar = Bar(1000 + 60 * k, close)
        bar.high, bar.low = close + 1, close - 1
        out.append(bar)
    return out


def actions(cmds):
    return [c["action"] for c in cmds]


class SignalMarksTest(unittest.TestCase):
    def setUp(self):
        self.lumora = Recorder()

    def marks(self):
        # SMA(1) against SMA(2): a signal wherever the closes turn.
        return SignalMarks(self.lumora.chart("chart-1"), "chart-1-price", SmaCross(1, 2))

    def setup(self, marks, history):
        marks.setup(history)
        return self.lumora.take()

    def bar_closed(self, marks, history):
        marks.bar_closed(history)
        return self.lumora.take()

    def test_history_arrows_and_a_line_at_the_last_signal(self):
        marks = self.marks()
        # The last bar is still forming: its turn is no signal yet.
        cmds = self.setup(marks, bars([1, 2, 3, 2, 1, 2, 1]))
        self.assertEqual(actions(cmds), ["add_markers_bulk", "create_price_line"])
        self.assertEqual(cmds[0]["data"], [
            {"id": "signal-1180", "time": 1180, "position": "aboveBar", "shape": "arrowDown", "color": SELL_COLOUR,
             "text": "SELL 2.00"},
            {"id": "signal-1300", "time": 1300, "position": "belowBar", "shape": "arrowUp", "color": BUY_COLOUR,
             "text": "BUY 2.00"},
        ])
        self.assertEqual((cmds[1]["id"], cmds[1]["line_id"]), ("chart-1-price", "chart-1-last-signal"))
        self.assertEqual(cmds[1]["options"]["price"], 2)
        self.assertEqual(cmds[1]["options"]["title"], "BUY")

    def test_a_closed_bar_with_a_signal_adds_an_arrow_and_moves_the_line(self):
        marks = self.marks()
        history = bars([1, 2, 3, 2, 1, 2, 3])
        self.setup(marks, history)
        self.assertEqual(self.bar_closed(marks, bars([1, 2, 3, 2, 1, 2, 3, 4])), [])  # 3 closes still rising
        closing = bars([1, 2, 3, 2, 1, 2, 3, 0.5, 0.4])  # 0.5 turns down and closes; 0.4 forms
        cmds = self.bar_closed(marks, closing)
        self.assertEqual(actions(cmds), ["add_marker", "update_price_line"])
        self.assertEqual(cmds[0]["data"]["text"], "SELL 0.5000")
        self.assertEqual(cmds[1]["options"]["price"], 0.5)
        self.assertEqual(cmds[1]["options"]["color"], SELL_COLOUR)

    def test_the_first_signal_makes_the_line(self):
        marks = self.marks()
        self.assertEqual(actions(self.setup(marks, bars([1, 2, 3]))), ["add_markers_bulk"])
        cmds = self.bar_closed(marks, bars([1, 2, 3, 2, 2]))
        self.assertEqual(actions(cmds), ["add_marker", "create_price_line"])


class TrendOverlayTest(unittest.TestCase):
    def test_set_up_then_drawn_again_at_each_closed_bar(self):
        lumora = Recorder()
        overlay = TrendOverlay(lumora.chart("chart-0"))
        history = bars([100 + (k % 40 if k % 80 < 40 else 40 - k % 40) for k in range(200)])
        overlay.setup(history)
        cmds = lumora.take()
        self.assertEqual([(c["action"], c.get("id")) for c in cmds], [
            ("create_line_series", "chart-0-trend-stop"),
            ("create_segmented_line", "chart-0-trend-stop"),  # before the carrier's load, which it receives
            ("configure_chart", None),  # minute bars: the time axis shows times of day
            ("set_series_data", "chart-0-trend-stop"),
            ("create_line_series", "chart-0-channel"),
            ("set_series_data", "chart-0-channel"),
            ("create_segmented_band", "chart-0-channel"),
        ])
        stops, band = cmds[3]["data"], cmds[6]["data"]
        self.assertEqual(len({p["color"] for p in stops}), 2, "the stop takes both colours")
        self.assertTrue(all(p["bottom"] <= p["top"] for p in band))
        self.assertEqual([p["time"] for p in band][-1], history[-1].time)

        more = history + bars([150])
        more[-1].time = history[-1].time + 60
        overlay.bar_closed(more)
        cmds = lumora.take()
        self.assertEqual(actions(cmds), ["create_segmented_line", "create_segmented_band"] + ["update_series_data"] * 4)
        self.assertNotIn("options", cmds[0])
        self.assertEqual([c["data"]["time"] for c in cmds[2:4]], [history[-1].time, more[-1].time])
        self.assertEqual(len(cmds[0]["data"]), len(stops) + 1)


if __name__ == "__main__":
    unittest.main()
