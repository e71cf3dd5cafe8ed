import json
import logging
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)

import controller  # noqa: E402
import lumora  # noqa: E402  (on the path through controller)

CONTROLLER = os.path.join(DEMO, "controller.py")
FAKE = os.path.join(DEMO, "tests", "fake_lumora.py")
SCHEMA = controller.Indicator.KINDS["rsi"]["schema"]  # length 2..100, signal 1..50
WINDOW_ACTIONS = ("set_trading_visibility", "update_trend", "update_positions", "update_history",
                  "show_notification")


class CleanParamsTest(unittest.TestCase):
    def test_table(self):
        current = {"length": 14, "signal": 9}
        cases = [
            ({"length": 21, "signal": 5}, {"length": 21, "signal": 5}),
            ({"length": 21.0, "signal": 5}, {"length": 21, "signal": 5}),   # int field given as a float
            ({"length": 999, "signal": 0}, {"length": 100, "signal": 1}),    # clamped to the schema
            ({"length": None, "signal": "x"}, current),                       # empty or text field: keep
            ({"length": True}, current),                                      # booleans are not numbers
            ({"length": float("nan")}, current),
            ({}, current),
            (None, current),
            ({"length": 30, "extra": 1}, {"length": 30, "signal": 9}),       # keys outside the schema dropped
        ]
        for given, want in cases:
            with self.subTest(given=given):
                self.assertEqual(controller.clean_params(SCHEMA, given, current), want)

    def test_defaults_when_nothing_is_current(self):
        self.assertEqual(controller.clean_params(SCHEMA, {}, {}), {"length": 14, "signal": 9})


class DescribeTest(unittest.TestCase):
    def test_records_read_as_one_line(self):
        lines = []
        with mock.patch.object(controller, "log", lines.append):
            handler = controller.LumoraLog()
            handler.handle(logging.makeLogRecord({"name": "lumora.quorvel_lib", "levelno": logging.WARNING,
                                                  "msg": "m", "target": "quorvel_lib"}))
        self.assertEqual(lines, ["[lumora] log WARN quorvel_lib: m"])
        self.assertEqual(controller.describe(lumora.Record("remove_indicator", {"indicator": "x"}, "")),
                         '[lumora] action remove_indicator {"indicator": "x"}')
        shot = controller.describe(lumora.Record("screenshot", {"base64": "A" * 100000}, ""))
        self.assertLess(len(shot), 500)
        self.assertIn("chars)", shot)


def run_demo(test, mode, record_path, extra_args=()):
    """The demo against the fake, stopped with everything it started when `test` ends.

    It gets a session of its own, so that its Lumora goes with it, and SIGINT at its
    default: a suite started from a background job inherits the signal as ignored, and
    Python then never turns it into KeyboardInterrupt."""
    # The fake draws nothing; naming a display keeps the demo from starting an Xvfb for it.
    env = dict(os.environ, FAKE_LUMORA_MODE=mode, FAKE_LUMORA_RECORD=record_path, DISPLAY=":fake")
    args = [sys.executable, CONTROLLER, "--lumora", FAKE, "--bars", "300", "--rate", "20",
            "--bar-seconds", "0.25", "--seed", "1", *extra_args]
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    test.addCleanup(stop_session, proc)
    return proc


def read_until(stream, text, timeout):
    """What `stream` gives until `text` has come, as bytes; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    got = b""
    while text not in got:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            raise AssertionError(f"no {text!r} within {timeout} s; got {got[-500:]!r}")
        chunk = os.read(stream.fileno(), 1 << 16)
        if not chunk:
            raise AssertionError(f"the stream ended before {text!r}; got {got[-500:]!r}")
        got += chunk
    return got


def stop_session(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # everything in it has ended
    proc.communicate()


class ControllerWithFakeLumoraTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.record = os.path.join(self.tmp.name, "commands.jsonl")

    def tearDown(self):
        self.tmp.cleanup()

    def test_setup_streaming_and_indicator_round_trips(self):
        proc = run_demo(self, "indicators", self.record)
        _, err = proc.communicate(timeout=60)
        err = err.decode()
        self.assertEqual(proc.returncode, 0, err)
        for expected in ("[lumora] log DEBUG quorvel_lib: setup step done", "[lumora] ready",
                         '[lumora] action remove_indicator {"indicator": "chart-2-rsi"}',
                         '[lumora] action update_indicator {"ind_type": "SMA"',
                         "Lumora exited with status 0"):
            self.assertIn(expected, err)

        with open(self.record) as f:
            lines = f.read().splitlines()
        marker = lines.index("--answered--")
        before = [json.loads(x) for x in lines[:marker]]
        after = [json.loads(x) for x in lines[marker + 1:]]
        # The trading panels and the trend rows belong to the window, not to a chart.
        window = [c for c in before + after if c["action"] in WINDOW_ACTIONS]
        self.assertEqual(window[0], {"action": "set_trading_visibility", "data": {"visible": True}})
        self.assertEqual(window[1]["action"], "update_trend")
        self.assertEqual(sorted(window[1]["data"]), sorted(symbol for _, symbol, _ in controller.MARKETS))
        before = [c for c in before if c["action"] not in WINDOW_ACTIONS]
        after = [c for c in after if c["action"] not in WINDOW_ACTIONS]
        # Commands for the whole window name no chart.
        for cmd in before + after:
            self.assertIn(cmd.get("chartId", "none"), ("chart-0", "chart-1", "chart-2", "chart-3", "none"))
        self.assertEqual(before[0], {"action": "set_layout", "layout": "2x2"})
        # Volume moves above the RSI band, and back to the foot of the chart once the band goes.
        volume_scales = [(c["chartId"], c["data"]) for c in before if c["action"] == "configure_price_scale"]
        above = {"scaleId": "volume", "scaleMargins": controller.VOLUME_MARGINS_ABOVE_PANE}
        alone = {"scaleId": "volume", "scaleMargins": controller.VOLUME_MARGINS_ALONE}
        self.assertEqual(volume_scales, [(m[0], above) for m in controller.MARKETS] + [("chart-2", alone)])
        self.check_setup(before)
        self.check_answers(before)
        self.check_streaming(before, after)

    def check_setup(self, cmds):
        actions = [(c["action"], c.get("chartId"), c.get("id") or c.get("indicator")) for c in cmds]
        sync = actions.index(("set_sync", None, None))
        self.assertEqual(cmds[sync]["data"], {"enabled": True})
        setup = cmds[:sync]
        for chart, symbol, _ in controller.MARKETS:
            price = chart + "-price"
            candles = next(c for c in setup if c["action"] == "set_series_data" and c["id"] == price)["data"]
            self.assertEqual(len(candles), 300)
            self.assertEqual({b["time"] - a["time"] for a, b in zip(candles, candles[1:])}, {60})
            self.assertLessEqual(candles[-1]["time"], time.time())
            volume = next(c for c in setup if c["action"] == "set_volume_data" and c.get("chartId") == chart)
            self.assertEqual((volume["id"], len(volume["data"])), (price, 300))
            self.assertLess(actions.index(("set_volume_data", chart, price)),
                            actions.index(("configure_price_scale", chart, None)))
            self.assertIn(("create_candlestick_series", chart, price), actions[:sync])
            self.assertLess(actions.index(("create_candlestick_series", chart, price)),
                            actions.index(("set_series_data", chart, price)))
            view = actions.index(("set_visible_range", chart, None))
            self.assertEqual(cmds[view]["data"], {"from": candles[-180]["time"], "to": candles[-1]["time"]})
            self.assertGreater(view, max(i for i, a in enumerate(actions[:sync])
                                         if a[0] == "set_series_data" and a[1] == chart))
            # The strategy's arrows and its last signal's line, on the price, in view.
            marks = [c for c in setup if c.get("chartId") == chart and c["action"] in ("add_markers_bulk", "create_price_line")]
            self.assertEqual([(c["action"], c["id"]) for c in marks],
                             [("add_markers_bulk", price), ("create_price_line", price)])
            last_signal = marks[0]["data"][-1]["time"]
            self.assertEqual(marks[1]["options"]["price"], next(b["close"] for b in candles if b["time"] == last_signal))
            self.assertLess(actions.index(("create_price_line", chart, price)), view)
            watermark = next(c for c in setup if c["action"] == "set_watermark" and c.get("chartId") == chart)
            self.assertEqual(watermark["data"]["text"], symbol)
            for kind, type_name, lines in (("sma", "SMA", ["sma"]), ("rsi", "RSI", ["rsi", "signal"])):
                ind = "%s-%s" % (chart, kind)
                registered = actions.index(("register_indicator_metadata", None, ind))
                self.assertEqual(cmds[registered]["data"]["ind_type"], type_name)
                for line in lines:
                    sid = "%s-%s" % (ind, line)
                    create = cmds[actions.index(("create_line_series", chart, sid))]
                    self.assertLess(registered, actions.index(("create_line_series", chart, sid)))
                    self.assertEqual((create["indicator"], create["indicatorTypeName"]), (ind, type_name))
                    self.assertEqual(create["indicatorMetadata"], controller.Indicator.KINDS[kind]["schema"])
                    self.assertEqual(create["options"].get("priceScaleId"), "pane_rsi" if kind == "rsi" else None)
                    self.assertIn(("set_series_data", chart, sid), actions[:sync])

    def check_answers(self, cmds):
        history = {c["chartId"]: c["data"] for c in cmds
                   if c["action"] == "set_series_data" and c["id"].endswith("-price")}
        answers = [c for c in cmds if c["action"] in ("set_series_data", "register_indicator_metadata")
                   and (c.get("chartId") or c["indicator"]).startswith(("chart-1", "chart-3"))][-5:]
        sma_meta, sma_data, rsi_meta = answers[0], answers[1], answers[2]
        self.assertEqual((sma_meta["indicator"], sma_meta["data"]["params"]), ("chart-1-sma", {"length": 5}))
        self.assertEqual((rsi_meta["indicator"], rsi_meta["data"]["params"]),
                         ("chart-3-rsi", {"length": 100, "signal": 9}))
        self.assertEqual([a["id"] for a in answers[3:]], ["chart-3-rsi-rsi", "chart-3-rsi-signal"])
        # The resent SMA is SMA(5) of the history (the last history bar is still being revised).
        closes = {b["time"]: b["close"] for b in history["chart-1"][:-1]}
        times = sorted(closes)
        self.assertEqual(sma_data["id"], "chart-1-sma-sma")
        checked = 0
        for point in sma_data["data"]:
            if point["time"] in closes:
                k = times.index(point["time"])
                self.assertAlmostEqual(point["value"], sum(closes[t] for t in times[k - 4:k + 1]) / 5, delta=2e-4)
                checked += 1
        self.assertEqual(checked, 295)

    def check_streaming(self, before, after):
        streamed = {c["id"] for c in after if c["action"] == "update_series_data"}
        self.assertFalse({"chart-2-rsi-rsi", "chart-2-rsi-signal"} & streamed, "removed indicator still streamed")
        self.assertLessEqual({"chart-1-sma-sma", "chart-2-sma-sma", "chart-3-rsi-rsi", "chart-0-price"}, streamed)
        self.assertIn("update_volume_data", {c["action"] for c in after})
        # One chart draws the trend stop and channel, again as bars close.
        drawings = {(c["action"], c["chartId"]) for c in before + after if c["action"].startswith("create_segmented")}
        self.assertEqual(drawings, {("create_segmented_line", "chart-0"), ("create_segmented_band", "chart-0")})
        self.assertIn("create_segmented_line", {c["action"] for c in after})
        # Replay chart-1's candles: every streamed SMA point is the mean of the last five closes.
        closes = {}
        checked = 0
        for c in before + after:
            if c.get("chartId") != "chart-1":
                continue
            if c["action"] == "set_series_data" and c["id"] == "chart-1-price":
                closes = {b["time"]: b["close"] for b in c["data"]}
            elif c["action"] == "update_series_data" and c["id"] == "chart-1-price":
                closes[c["data"]["time"]] = c["data"]["close"]
            elif c in after and c["action"] == "update_series_data" and c["id"] == "chart-1-sma-sma":
                last5 = [closes[t] for t in sorted(closes)[-5:]]
                self.assertEqual(c["data"]["time"], max(closes))
                self.assertAlmostEqual(c["data"]["value"], sum(last5) / 5, delta=2e-4)
                checked += 1
        self.assertGreaterEqual(checked, 7)  # the last tick ends before chart-1
        # Live bars: times never go back, and new one-minute bars open.
        first_time = next(c for c in before if c["action"] == "set_series_data" and c["id"] == "chart-0-price")["data"][-1]["time"]
        times = [c["data"]["time"] for c in before + after
                 if c["action"] == "update_series_data" and c["id"] == "chart-0-price"]
        self.assertEqual(times, sorted(times))
        self.assertEqual(times[0], first_time)
        self.assertIn(first_time + 60, times)

    def test_interrupt_closes_lumora(self):
        proc = run_demo(self, "idle", self.record)
        err = read_until(proc.stderr, b"[demo] streaming", timeout=30)
        with open(self.record + ".pid") as f:  # written before the fake's ready line
            child = int(f.read())
        proc.send_signal(signal.SIGINT)
        _, rest = proc.communicate(timeout=15)
        err = (err + rest).decode()
        self.assertEqual(proc.returncode, 130, err)
        self.assertIn("interrupted, closing Lumora", err)
        with self.assertRaises(ProcessLookupError):
            os.kill(child, 0)

    def test_missing_binary_is_reported(self):
        proc = subprocess.run([sys.executable, CONTROLLER, "--lumora", os.path.join(self.tmp.name, "nope")],
                              capture_output=True, timeout=30)
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"is missing or not executable", proc.stderr)


if __name__ == "__main__":
    unittest.main()
