"""Strict mode: commands that Lumora refuses raise CommandError at the next call that waits."""
import json
import unittest

import lumora

from . import fake


def page_record(level, line, message):
    return json.dumps({"action": "log", "level": level, "line": line, "message": message, "target": "lumora_page"})


GHOST = page_record("WARN", 3, 'set_series_data on chart-0: unknown series "ghost"')
FAILED = page_record("ERROR", 4, "configure_price_scale on chart-1: invalid scale margins: top 0.6, bottom 0.6")
DEEP = json.dumps({"action": "log", "level": "WARN", "message": "input line 9 refused: nested deeper than 100 levels",
                   "target": "quorvel_lib"})
LEFT_OUT = json.dumps({"action": "log", "level": "WARN", "message": "3 more page log records left out in the last second",
                       "target": "lumora_page"})


def refuse(app, *records):
    """Has the fake write these log records as the page would for refused commands."""
    app.send({"action": "say", "lines": list(records)})


class StrictModeTest(unittest.TestCase):
    def start(self, **kwargs):
        app = fake.start(**kwargs)
        self.addCleanup(app.terminate)
        return app

    def test_refusals_raise_at_the_next_wait_naming_each_command_once(self):
        app = self.start(strict=True)
        refuse(app, GHOST, FAILED, DEEP, LEFT_OUT)
        with self.assertRaises(lumora.CommandError) as caught:
            app.wait_idle(10)
        error = caught.exception
        self.assertEqual(str(error), 'input line 3: set_series_data on chart-0: unknown series "ghost" (and 3 more refused)')
        self.assertEqual((error.action, error.line, error.reason), ("set_series_data", 3, 'unknown series "ghost"'))
        self.assertEqual([(r.level, r.line, r.action, r.chart_id) for r in error.refusals], [
            ("WARN", 3, "set_series_data", "chart-0"), ("ERROR", 4, "configure_price_scale", "chart-1"),
            ("WARN", 9, None, None), ("WARN", None, None, None)])
        app.wait_idle(10)  # each refusal is raised once

    def test_a_screenshot_waits_too_and_other_log_records_are_no_refusals(self):
        app = self.start(strict=True)
        refuse(app, json.dumps({"action": "log", "level": "WARN", "message": "m", "target": "WebKit"}),
               page_record("INFO", 2, "set_layout on chart-0: fine"))
        app.wait_idle(10)
        refuse(app, GHOST)
        with self.assertRaises(lumora.CommandError):
            app.chart(0).screenshot(10)

    def test_leaving_the_block_raises_and_ends_lumora(self):
        with self.assertRaises(lumora.CommandError):
            with self.start(strict=True) as app:
                refuse(app, GHOST)
        self.assertIsNotNone(app.process.poll())

    def test_commands_to_an_indicator_the_page_removed_are_no_refusals(self):
        # The user removed the indicator while a stream update to its series was on its way.
        app = self.start(strict=True)
        app.chart(1).line("rsi-line", indicator="rsi")
        app.chart(1).line("other-line", indicator="other")
        removed = json.dumps({"action": "remove_indicator", "data": {"indicator": "rsi"}})
        late = page_record("WARN", 5, 'update_series_data on chart-1: unknown series "rsi-line"')
        refuse(app, removed, late)
        app.wait_idle(10)
        refuse(app, page_record("WARN", 6, 'update_series_data on chart-1: unknown series "other-line"'))
        with self.assertRaises(lumora.CommandError):
            app.wait_idle(10)

    def test_without_strict_refusals_are_only_logged(self):
        app = self.start()
        with self.assertLogs("lumora.lumora_page", "WARNING"):
            refuse(app, GHOST)
            app.wait_idle(10)


if __name__ == "__main__":
    unittest.main()
