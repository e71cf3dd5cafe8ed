"""What Lumora writes: log records to logging, actions to callbacks, streams and waiting calls."""
import json
import logging
import threading
import unittest

from . import fake


def say(app, *records):
    """Makes the fake write these lines (dicts as JSON, strings as they are)."""
    app.send({"action": "say", "lines": [r if isinstance(r, str) else json.dumps(r) for r in records]})


class RecordRoutingTest(unittest.TestCase):
    def setUp(self):
        self.app = fake.start()
        self.addCleanup(self.app.terminate)

    def test_log_records_reach_logging_with_their_level_and_target(self):
        with self.assertLogs("lumora", level="DEBUG") as logs:
            say(self.app,
                {"action": "log", "level": "ERROR", "message": "boom 100%", "target": "quorvel_lib"},
                {"action": "log", "level": "WARN", "message": "refused set_foo", "target": "page"},
                {"action": "log", "level": "INFO", "message": "i", "target": "WebKit"},
                {"action": "log", "level": "DEBUG", "message": "d", "target": "quorvel_lib"},
                {"action": "log", "level": "TRACE?", "message": "odd level", "target": ""},
                "not json at all")
            self.app.wait_idle(10)
        got = [(r.name, r.levelno, getattr(r, "target", None), r.getMessage()) for r in logs.records]
        self.assertEqual(got, [
            ("lumora.quorvel_lib", logging.ERROR, "quorvel_lib", "boom 100%"),
            ("lumora.page", logging.WARNING, "page", "refused set_foo"),
            ("lumora.WebKit", logging.INFO, "WebKit", "i"),
            ("lumora.quorvel_lib", logging.DEBUG, "quorvel_lib", "d"),
            ("lumora", logging.WARNING, "", "odd level"),
            ("lumora", logging.WARNING, None, "Lumora wrote a line that is not JSON: b'not json at all'"),
        ])

    def test_actions_reach_callbacks_streams_and_not_the_log(self):
        trades, removed = [], []
        done = threading.Event()
        self.app.on("trade", trades.append)

        @self.app.on("remove_indicator")
        def on_remove(data):
            removed.append(data)
            done.set()

        with self.app.records("trade") as trades_only, self.app.records() as everything:
            say(self.app, {"action": "trade", "data": {"qty": 1, "side": "buy", "sl": None, "tp": None}},
                {"action": "log", "level": "INFO", "message": "m", "target": "t"},
                {"action": "remove_indicator", "data": {"indicator": "rsi"}})
            self.assertTrue(done.wait(10))
            self.assertEqual(trades, [{"qty": 1, "side": "buy", "sl": None, "tp": None}])
            self.assertEqual(removed, [{"indicator": "rsi"}])
            record = trades_only.get(timeout=10)
            self.assertEqual((record.action, record.data["side"]), ("trade", "buy"))
            self.assertEqual(record.line, '{"action": "trade", "data": {"qty": 1, "side": "buy", "sl": null, "tp": null}}')
            self.assertEqual([everything.get(timeout=10).action for _ in range(3)],
                             ["trade", "remove_indicator", "received"])

    def test_callbacks_only_for_records_lumora_writes(self):
        for action, hint in [("trades", "it writes click, drawing, drawings, echo, history_needed, js_error, remove_indicator, screenshot, trade, update_indicator"),
                             ("log", "log records go to the logging module")]:
            with self.subTest(action=action), self.assertRaisesRegex(ValueError, hint):
                self.app.on(action, print)

    def test_page_script_errors_are_logged_at_error_and_still_reach_callbacks(self):
        stack = "\n".join(f"frame{k}@lumora://localhost/app.min.js:1:{k}" for k in range(8))
        errors, seen = [], threading.Event()
        self.app.on("js_error", lambda data: (errors.append(data), seen.set()))
        with self.assertLogs("lumora.page", level="ERROR") as logs:
            say(self.app, {"action": "js_error", "data": {"message": "TypeError: x is undefined", "url": "lumora://",
                                                          "line": 12, "col": 5, "stack": stack}},
                {"action": "js_error", "data": {"message": "Unhandled Rejection: nope", "stack": ""}})
            self.assertTrue(seen.wait(10))
            self.app.wait_idle(10)
        self.assertEqual(errors[0]["line"], 12)
        self.assertEqual([r.getMessage() for r in logs.records], [
            "TypeError: x is undefined (line 12, column 5)\n  frame0@lumora://localhost/app.min.js:1:0\n"
            "  frame1@lumora://localhost/app.min.js:1:1\n  frame2@lumora://localhost/app.min.js:1:2\n"
            "  frame3@lumora://localhost/app.min.js:1:3\n  frame4@lumora://localhost/app.min.js:1:4\n  ... 3 more",
            "Unhandled Rejection: nope"])

    def test_a_raising_callback_is_logged_and_the_reader_goes_on(self):
        seen = []
        second = threading.Event()

        def fragile(data):
            if data["n"] == 1:
                raise RuntimeError("callback bug")
            seen.append(data["n"])
            second.set()

        self.app.on("trade", fragile)
        with self.assertLogs("lumora", level="ERROR") as logs:
            say(self.app, {"action": "trade", "data": {"n": 1}}, {"action": "trade", "data": {"n": 2}})
            self.assertTrue(second.wait(10))
        self.assertEqual(seen, [2])
        self.assertIn("callback bug", logs.output[0])
        self.app.wait_idle(10)  # the reader still answers

    def test_wait_idle_and_screenshot_take_their_own_answers(self):
        with self.app.records() as stream:
            png = self.app.chart(2).screenshot(timeout=10)
            self.app.wait_idle(10)
            self.assertEqual(png, b"\x89PNG\r\n\x1a\n fake image")
            # The answers went to their calls; the stream saw only what the fake reported.
            self.assertEqual(stream.get(timeout=10).data["action"], "take_screenshot")
            with self.assertRaises(TimeoutError):
                stream.get(timeout=0.2)

    def test_streams_end_with_the_output(self):
        stream = self.app.records()
        self.app.end_input()  # the fake ends at the end of its input
        self.assertEqual(self.app.wait(10), 0)
        self.assertEqual(list(stream), [])
        self.assertIsNone(stream.get(timeout=1))
        self.assertIsNone(self.app.records().get(timeout=1))


if __name__ == "__main__":
    unittest.main()
