import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from drawings import (  # noqa: E402
    SESSION_SECONDS, SessionBox, SwingRetracement, SwingTrendLine, TradePlan, last_session, swing_in_view, swing_lows,
    trade_plan,
)
from market import Bar  # noqa: E402
from signals import BUY, SELL, Signal, SmaCross  # noqa: E402
from .recorder import Recorder  # noqa: E402

T0 = 1_700_006_400  # a session boundary


def bars(lows, start=T0, step=60, height=2):
    """Bars one `step` apart with the given lows, each `height` high."""
    out = []
    for k, low in enumerate(lows):
        bar = Bar(start + step * k, low + height / 2)
        bar.high, bar.low = low + height, low
        out.append(bar)
    return out


def actions(cmds):
    return [(c["action"], c["id"]) for c in cmds]


def drawn(draw, history):
    """What a drawing's `draw` (its setup or bar_closed) wrote for `history`."""
    lumora = draw.__self__.chart.app
    draw(history)
    return lumora.take()


def on(chart_id):
    return Recorder().chart(chart_id)


class SessionTest(unittest.TestCase):
    def test_the_last_complete_session(self):
        per_session = SESSION_SECONDS // 600  # bars ten minutes apart
        cases = [
            ("one session, still running", per_session, None),
            ("the next session has begun", per_session + 1, (0, per_session)),
            ("two complete sessions and a running one", 2 * per_session + 3, (per_session, 2 * per_session)),
            ("no bars", 0, None),
        ]
        for name, count, expected in cases:
            with self.subTest(name):
                history = bars([100] * count, step=600)
                found = last_session(history)
                self.assertEqual(None if found is None else (history.index(found[0]), history.index(found[-1]) + 1),
                                 expected)

    def test_the_box_spans_the_session_and_moves_when_the_next_one_completes(self):
        per_session = SESSION_SECONDS // 600
        lows = [100 + k % 7 for k in range(2 * per_session + 2)]
        history = bars(lows, step=600)
        box = SessionBox(on("chart-2"))
        # The last bar is still forming: the first session is the last complete one.
        cmds = drawn(box.setup, history[:per_session + 2])
        self.assertEqual(actions(cmds), [("create_box", "chart-2-session")])
        session = history[:per_session]
        data = cmds[0]["data"]
        self.assertEqual((data["start_time"], data["end_time"]), (session[0].time, session[-1].time))
        self.assertEqual((data["top_price"], data["bottom_price"]), (max(b.high for b in session),
                                                                     min(b.low for b in session)))
        self.assertIn("H 108.00  L 100.00", data["text"])
        self.assertEqual(drawn(box.bar_closed, history[:per_session + 3]), [])
        cmds = drawn(box.bar_closed, history)
        self.assertEqual(actions(cmds), [("update_box", "chart-2-session")])
        self.assertEqual(cmds[0]["data"]["start_time"], history[per_session].time)
        self.assertNotIn("color", cmds[0]["data"])


class TradePlanTest(unittest.TestCase):
    def test_take_profit_twice_as_far_as_the_stop_on_the_trade_side(self):
        recent = bars([100, 103, 97])  # range 97 to 105: 8
        cases = [
            (Signal(T0, 104.0, BUY), {"type": "long", "tp_price": 109.3333, "sl_price": 101.3333}),
            (Signal(T0, 98.0, SELL), {"type": "short", "tp_price": 92.6667, "sl_price": 100.6667}),
        ]
        for signal, expected in cases:
            with self.subTest(signal.side):
                plan = trade_plan(signal, recent)
                self.assertEqual({key: plan[key] for key in expected}, expected)
                self.assertEqual(plan["entry_price"], signal.price)
                self.assertEqual(plan["quantity"], round(10_000 / signal.price))

    def test_one_plan_a_chart_follows_the_latest_signal(self):
        # A signal wherever the closes turn; the zones start 2 bars before the newest or earlier.
        plan = TradePlan(on("chart-1"), SmaCross(1, 2), card_clearance=2)
        closes = [1, 2, 3, 2, 1, 2, 1]  # signals at the bars of index 3 and 5; the last bar forms
        history = bars([c - 1 for c in closes])
        for bar, close in zip(history, closes):
            bar.close = close
        cmds = drawn(plan.setup, history)
        self.assertEqual(actions(cmds), [("create_position", "chart-1-plan")])
        data = cmds[0]["data"]
        # The newest closed bar is index 5: the zones start at index 3, clear of it.
        self.assertEqual((data["type"], data["entry_price"], data["start_time"]), ("long", 2, history[3].time))
        self.assertEqual(data["end_time"], history[5].time + 30 * 60)
        # The bar of index 6 closes down: the plan moves to that sell.
        closing = history + bars([0], start=history[-1].time + 60)
        cmds = drawn(plan.bar_closed, closing)
        self.assertEqual(actions(cmds), [("update_position", "chart-1-plan")])
        self.assertEqual((cmds[0]["data"]["type"], cmds[0]["data"]["start_time"]), ("short", history[4].time))

    def test_no_signal_no_plan(self):
        self.assertEqual(drawn(TradePlan(on("chart-0"), SmaCross(1, 2)).setup, bars([1, 2, 3, 4])), [])


class SwingTest(unittest.TestCase):
    def test_swing_lows(self):
        cases = [
            ([5, 4, 3, 4, 5], 2, [2]),
            ([5, 4, 3, 3, 4, 5], 2, [2]),  # equal lows: the first
            ([3, 4, 5, 6, 7], 2, []),  # the lowest at an end is no swing yet
            ([9, 8, 7, 8, 9, 8, 6, 8, 9], 1, [2, 6]),
        ]
        for lows, reach, expected in cases:
            with self.subTest(lows=lows):
                self.assertEqual(swing_lows(bars(lows), reach), expected)

    def test_trend_line_through_the_two_latest_swing_lows(self):
        lows = [20, 15, 10, 15, 20, 18, 16, 14, 12, 14, 16, 18, 20, 18, 16, 14, 16, 18, 20, 22, 24, 26]
        history = bars(lows)
        line = SwingTrendLine(on("chart-3"))
        cmds = drawn(line.setup, history)
        self.assertEqual(actions(cmds), [("create_line_tool", "chart-3-swing-line")])
        data = cmds[0]["data"]
        self.assertEqual((data["start_time"], data["start_price"]), (history[8].time, 12))
        self.assertEqual((data["end_time"], data["end_price"]), (history[15].time, 14))
        self.assertEqual((data["type"], data["text"]), ("trendline", "Rising lows"))
        self.assertEqual(drawn(line.bar_closed, history + bars([30], start=history[-1].time + 60)), [])

    def test_retracement_from_the_latest_extreme_back_to_where_the_swing_began(self):
        rising = bars([10, 8, 6, 9, 12, 15, 13])
        falling = bars([10, 14, 17, 13, 9, 5, 7])
        for name, history, first, last in (("rising", rising, 2, 5), ("falling", falling, 2, 5)):
            with self.subTest(name):
                start, end, start_price, end_price = swing_in_view(history)
                self.assertEqual((start, end), (history[first], history[last]))
                cmds = drawn(SwingRetracement(on("chart-1"), 100).setup, history + bars([0], start=T0 + 3600))
                data = cmds[0]["data"]
                # Level 0 (the first point) at the latest extreme, level 1 where the swing began.
                self.assertEqual((data["start_time"], data["start_price"]), (end.time, end_price))
                self.assertEqual((data["end_time"], data["end_price"]), (start.time, start_price))
                self.assertTrue(data["extended"])
        self.assertEqual(swing_in_view(rising)[2:], (6, 17))
        self.assertEqual(swing_in_view(falling)[2:], (19, 5))


if __name__ == "__main__":
    unittest.main()
