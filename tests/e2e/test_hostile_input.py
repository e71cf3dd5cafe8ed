"""Input meant to break Lumora, and a controller that stops reading: the process and its
window stay up, and no record is lost while the process lives."""

import json
import time
import unittest

from tests.e2e.lumora_process import Lumora, XServer, probe, probe_numbers, register_probe, PROBE_ID

x = None


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def nested_arrays(depth):
    return "[" * depth + "]" * depth


def echo_with_params(params_json):
    """An update_indicator line for the probe with the given params text."""
    return f'{{"action":"update_indicator","indicator":"{PROBE_ID}","params":{params_json}}}'


class HostileInputTest(unittest.TestCase):
    def start(self):
        lumora = Lumora(x)
        self.addCleanup(lumora.kill)
        lumora.wait_ready()
        lumora.send(register_probe())
        return lumora

    def test_deep_nesting_is_refused_with_the_limit_and_the_process_goes_on(self):
        lumora = self.start()
        # The depth that overflowed the host's stack, and one that overflowed the page's.
        for depth in (45_000, 400_000):
            with self.subTest(depth=depth):
                start = len(lumora.text_lines())
                lumora.send(echo_with_params(nested_arrays(depth)))
                lumora.wait_for(lambda line: b"nested deeper than" in line, start=start)
                lumora.send(probe(depth))
                lumora.wait_for(lambda line: f'"n":{depth}'.encode() in line, start=start)
                self.assertIsNone(lumora.process.poll())
        self.assertEqual(probe_numbers(lumora), [45_000, 400_000])
        self.assertEqual(lumora.stderr, b"")

    def test_a_lone_surrogate_becomes_the_replacement_character(self):
        lumora = self.start()
        lumora.send(echo_with_params('{"s":"a\\ud800b","pair":"\\ud83d\\ude00","n":1}'))
        lumora.wait_for(lambda line: b'"n":1' in line)
        [record] = [d for d in lumora.actions("update_indicator") if d["indicator"] == PROBE_ID]
        self.assertEqual(record["params"], {"s": "a\ufffdb", "pair": "\U0001F600", "n": 1})
        self.assertEqual(lumora.actions("js_error"), [])

    def page_records(self, lumora):
        return [r for r in lumora.records() if r.get("action") == "log" and r.get("target") == "lumora_page"]

    def test_refused_commands_reach_the_controller_as_bounded_log_records(self):
        lumora = self.start()
        lumora.send({"action": "set_series_data", "id": "ghost", "data": []}, probe(1))
        lumora.wait_for(lambda line: b'"n":1' in line)
        self.assertEqual(self.page_records(lumora), [
            {"action": "log", "level": "WARN", "target": "lumora_page",
             "message": 'set_series_data on chart-0: unknown series "ghost"'}])

        started = time.monotonic()
        lumora.send(*[{"action": "no_such_action", "n": n} for n in range(3000)])

        def accounted():
            """Commands the flood's records stand for: one each, or the count left out."""
            flood = self.page_records(lumora)[1:]
            return sum(int(r["message"].split()[0]) if "left out" in r["message"] else 1 for r in flood), flood

        deadline = started + 15
        while accounted()[0] < 3000:
            self.assertLess(time.monotonic(), deadline, f"only {accounted()[0]} of 3000 commands accounted for")
            time.sleep(0.05)
        count, flood = accounted()
        self.assertEqual(count, 3000)
        seconds = time.monotonic() - started
        self.assertLessEqual(len(flood), 101 * (int(seconds) + 1), f"{len(flood)} records in {seconds:.1f} s")
        self.assertEqual(lumora.actions("js_error"), [])


class StalledControllerTest(unittest.TestCase):
    def start(self):
        lumora = Lumora(x)
        self.addCleanup(lumora.kill)
        lumora.wait_ready()
        lumora.send(register_probe())
        return lumora

    def wait_until_pipe_full(self, lumora, timeout=30):
        # A pipe holds 64 KiB, less when written in pieces of about a kilobyte: at 48 KiB
        # with hundreds of kilobytes still to come, the writer is stuck.
        deadline = time.monotonic() + timeout
        while lumora.unread_bytes() < 48 * 1024:
            self.assertLess(time.monotonic(), deadline, "the output pipe never filled")
            time.sleep(0.05)

    def test_the_window_closes_while_the_controller_is_not_reading(self):
        lumora = self.start()
        lumora.pause_reading()
        padding = "p" * 1000
        lumora.send(*[echo_with_params(json.dumps({"n": n, "pad": padding})) for n in range(300)])
        self.wait_until_pipe_full(lumora)
        lumora.close_by_window_manager()
        self.assertEqual(lumora.wait_exit(timeout=5), 0)

    def test_no_record_is_lost_while_the_controller_is_not_reading(self):
        lumora = self.start()
        lumora.pause_reading()
        # About 6 MB of records: more than the pipe and the host's queue hold together.
        padding = "p" * 3000
        count = 2000
        lumora.send(*[echo_with_params(json.dumps({"n": n, "pad": padding})) for n in range(count)])
        self.wait_until_pipe_full(lumora)
        lumora.resume_reading()
        lumora.wait_for(lambda line: f'"n":{count - 1},'.encode() in line, timeout=60)
        self.assertEqual(probe_numbers(lumora), list(range(count)))
        self.assertEqual(lumora.actions("js_error"), [])


if __name__ == "__main__":
    unittest.main()
