"""Input meant to break Lumora, and a controller that stops reading: the process and its
window stay up, and no record is lost while the process lives."""

import fcntl
import json
import struct
import subprocess
import termios
import time
import unittest

from tests.e2e.lumora_process import BINARY, PATIENCE, Window, XServer, start, wait_until

x = None
PROBE = "probe"


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def echo_line(params_json):
    """An update_indicator line for the probe indicator; the page echoes it as a record."""
    return f'{{"action":"update_indicator","indicator":"{PROBE}","params":{params_json}}}\n'


def register_probe_line():
    return json.dumps({"action": "register_indicator_metadata", "indicator": PROBE,
                       "data": {"params": {}, "schema": {}, "owner_id": "e2e", "ind_type": "probe"}}) + "\n"


def nested_arrays(depth):
    return "[" * depth + "]" * depth


class HostileInputTest(unittest.TestCase):
    def setUp(self):
        self.app, self.lines = start(x, strict=False)
        self.addCleanup(self.app.terminate)
        self.app.send_raw(register_probe_line())

    def records(self):
        return self.lines.records()

    def echoed(self):
        return [r["data"]["params"] for r in self.records()
                if r["action"] == "update_indicator" and r["data"]["indicator"] == PROBE]

    def page_logs(self):
        return [r for r in self.records() if r["action"] == "log" and r["target"] == "lumora_page"]

    def test_deep_nesting_is_refused_with_the_limit_and_the_process_goes_on(self):
        # The depth that overflowed the host's stack, and one that overflowed the page's;
        # the host refuses them as it reads them, naming the line (the probe's
        # registration is line 1), and the page never sees them.
        for depth in (45_000, 400_000):
            self.app.send_raw(echo_line(nested_arrays(depth)) + echo_line(f'{{"n":{depth}}}'))
            self.lines.wait_for(lambda line: f'"n":{depth}}}' in line)
        refusals = [r for r in self.records() if r["action"] == "log" and "refused" in r["message"]]
        self.assertEqual(refusals, [
            {"action": "log", "level": "WARN", "target": "quorvel_lib",
             "message": f"input line {n} refused: nested deeper than 100 levels"} for n in (2, 4)])
        self.assertEqual(self.echoed(), [{"n": 45_000}, {"n": 400_000}])
        self.assertEqual([r for r in self.records() if r["action"] == "js_error"], [])
        self.assertIsNone(self.app.process.poll())

    def test_a_lone_surrogate_becomes_the_replacement_character(self):
        self.app.send_raw(echo_line('{"s":"a\\ud800b","pair":"\\ud83d\\ude00","n":1}'))
        self.lines.wait_for(lambda line: '"n":1' in line)
        self.assertEqual(self.echoed(), [{"s": "a\ufffdb", "pair": "\U0001F600", "n": 1}])
        self.assertEqual([r for r in self.records() if r["action"] == "js_error"], [])

    def test_refused_commands_reach_the_controller_as_bounded_log_records(self):
        self.app.send_raw('{"action":"set_series_data","id":"ghost","data":[]}\n' + echo_line('{"n":1}'))
        self.lines.wait_for(lambda line: '"n":1' in line)
        self.assertEqual(self.page_logs(), [
            {"action": "log", "level": "WARN", "line": 2, "target": "lumora_page",
             "message": 'set_series_data on chart-0: unknown series "ghost"'}])

        started = time.monotonic()
        self.app.send_raw("".join(json.dumps({"action": "no_such_action", "n": n}) + "\n" for n in range(3000)))

        def accounted():
            """Commands the flood's records stand for: one each, or the count left out."""
            return sum(int(r["message"].split()[0]) if "left out" in r["message"] else 1
                       for r in self.page_logs()[1:])

        wait_until(lambda: accounted() >= 3000, "the flood's records do not account for 3000 commands")
        self.assertEqual(accounted(), 3000)
        seconds = time.monotonic() - started
        flood = self.page_logs()[1:]
        self.assertLessEqual(len(flood), 101 * (int(seconds) + 1), f"{len(flood)} records in {seconds:.1f} s")
        self.assertEqual([r for r in self.records() if r["action"] == "js_error"], [])


class StalledController:
    """Lumora under a controller that can stop reading its output. The client library
    always reads, so this one talks to the process directly."""

    def __init__(self):
        self.process = subprocess.Popen([str(BINARY)], env=x.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.read = b""
        try:
            wait_until(lambda: b"__READY__\n" in self.read_available(), "no ready line")
        except BaseException:
            self.kill()  # the test never gets this controller to clean up after
            raise

    def read_available(self):
        while self.unread_bytes():
            self.read += self.process.stdout.read1(1 << 16)
        return self.read

    def unread_bytes(self):
        count = fcntl.ioctl(self.process.stdout.fileno(), termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", count)[0]

    def send(self, text):
        self.process.stdin.write(text.encode())
        self.process.stdin.flush()

    def wait_until_output_stalls(self):
        # A pipe holds 64 KiB, less when written in pieces of about a kilobyte: at 48 KiB
        # with hundreds of kilobytes still to come, the writer is stuck.
        wait_until(lambda: self.unread_bytes() >= 48 * 1024, "the output pipe never filled")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(10)
        for stream in (self.process.stdin, self.process.stdout):
            try:
                stream.close()
            except BrokenPipeError:
                pass


class StalledControllerTest(unittest.TestCase):
    def start(self):
        controller = StalledController()
        self.addCleanup(controller.kill)
        controller.send(register_probe_line())
        return controller

    def test_the_window_closes_while_the_controller_is_not_reading(self):
        controller = self.start()
        padding = "p" * 1000
        controller.send("".join(echo_line(json.dumps({"n": n, "pad": padding})) for n in range(300)))
        controller.wait_until_output_stalls()
        x.run("wmctrl", "-i", "-c", Window(x, controller.process.pid).id())
        self.assertEqual(controller.process.wait(PATIENCE), 0)

    def test_no_record_is_lost_while_the_controller_is_not_reading(self):
        controller = self.start()
        # About 6 MB of records: more than the pipe and the host's queue hold together.
        padding = "p" * 3000
        count = 2000
        controller.send("".join(echo_line(json.dumps({"n": n, "pad": padding})) for n in range(count)))
        controller.wait_until_output_stalls()
        last = f'"n":{count - 1},'.encode()
        wait_until(lambda: last in controller.read_available(), "the last record did not come")
        records = [json.loads(line) for line in controller.read.split(b"\n") if line.startswith(b"{")]
        numbers = [r["data"]["params"]["n"] for r in records if r["action"] == "update_indicator"]
        self.assertEqual(numbers, list(range(count)))
        self.assertEqual([r for r in records if r["action"] == "js_error"], [])


if __name__ == "__main__":
    unittest.main()
