"""The controller link through the real binary: start-up, intake, output and exit."""

import json
import os
import signal
import subprocess
import threading
import time
import unittest

from tests.e2e.lumora_process import (BINARY, SCREEN_HEIGHT, SCREEN_WIDTH, Lumora, XServer, probe,
                                      probe_numbers, register_probe)

x = None


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


class LinkTest(unittest.TestCase):
    def start(self, **kwargs):
        lumora = Lumora(x, **kwargs)
        self.addCleanup(lumora.kill)
        return lumora

    def close_by_button(self, lumora):
        _, _, width, _ = lumora.geometry()
        lumora.click(width - 22, 16)  # the title bar's close button

    def test_start_up_order_and_lines_written_before_ready(self):
        lumora = self.start()
        lumora.send(register_probe(), *[probe(n) for n in range(50)])
        ready = lumora.wait_ready()
        setup = json.loads(lumora.text_lines()[0])
        self.assertEqual(setup["action"], "log")
        self.assertEqual(setup["level"], "DEBUG")
        self.assertEqual(setup["target"], "quorvel_lib")
        self.assertEqual(list(setup), ["action", "level", "message", "target"])
        self.assertGreater(ready, 0)
        lumora.wait_for(lambda line: b'"n":49' in line)
        self.assertEqual(probe_numbers(lumora), list(range(50)))
        self.assertEqual(lumora.text_lines().count("__READY__"), 1)

    def test_unusable_lines_are_dropped_and_their_neighbours_delivered(self):
        lumora = self.start()
        lumora.wait_ready()
        lumora.send(register_probe(), probe(1))
        lumora.send_raw(b"   \t\n\n\r\n\xe3\x80\x80\xc2\xa0\x0b\n")  # spaces, empty, CR only, Unicode blanks
        lumora.send_raw(b'{"action":"update_indicator","indicator":"probe","params":{"n":99,"bad":"\xff"}}\n')
        lumora.send_raw(b'{"action":"update_indicator","indicator":"probe","params":{"n":2}}\r\n')
        lumora.send_raw(b'  {"action":"update_indicator","indicator":"probe","params":{"n":3}}  \n')
        lumora.send_raw(b'{"action":"update_indicator","indicator":"probe","params":{"n":4}}')  # no line feed
        lumora.close_stdin()
        lumora.wait_for(lambda line: b'"n":4' in line)
        self.assertEqual(probe_numbers(lumora), [1, 2, 3, 4])
        self.assertEqual(lumora.actions("js_error"), [], "a blank line must never reach the page")
        self.assertIsNone(lumora.process.poll(), "end of input ends only the forwarding")

    def test_stdin_closed_at_start(self):
        lumora = self.start(stdin_closed=True)
        lumora.wait_ready()
        time.sleep(0.5)
        self.assertIsNone(lumora.process.poll())
        self.close_by_button(lumora)
        self.assertEqual(lumora.wait_exit(), 0)

    def test_closed_stdout_does_not_stop_the_process(self):
        lumora = self.start()
        lumora.wait_ready()
        lumora.close_stdout()
        lumora.send(register_probe(), *[probe(n) for n in range(200)])
        time.sleep(1.5)
        self.assertIsNone(lumora.process.poll())
        self.close_by_button(lumora)
        self.assertEqual(lumora.wait_exit(), 0)
        self.assertEqual(lumora.stderr, b"")

    def test_closing_exits_0_while_the_controller_keeps_writing(self):
        for close in ("button", "window manager"):
            with self.subTest(close=close):
                lumora = self.start()
                lumora.wait_ready()
                stop = threading.Event()

                def flood():
                    try:
                        while not stop.is_set():
                            lumora.send(*[{"action": "noop", "i": n} for n in range(1000)])
                    except (BrokenPipeError, ValueError):
                        pass

                writer = threading.Thread(target=flood, daemon=True)
                writer.start()
                time.sleep(0.5)
                if close == "button":
                    self.close_by_button(lumora)
                else:
                    lumora.close_by_window_manager()
                self.assertEqual(lumora.wait_exit(), 0)
                stop.set()

    def test_two_instances_run_side_by_side(self):
        first, second = self.start(), self.start()
        for lumora in (first, second):
            lumora.wait_ready()
        self.assertNotEqual(first.window_id(), second.window_id())
        for lumora in (first, second):
            lumora.send(register_probe(), probe(7))
            lumora.wait_for(lambda line: b'"n":7' in line)

    def test_title_bar_drags_and_double_press_toggles_maximise(self):
        lumora = self.start()
        lumora.wait_ready()
        time.sleep(0.8)  # the loading overlay is gone

        def drag_from(px, py, dx, dy):
            left, top, _, _ = lumora.geometry()
            x.run("xdotool", "mousemove", "--sync", str(left + px), str(top + py), "mousedown", "1")
            time.sleep(0.2)
            for step in range(1, 11):
                x.run("xdotool", "mousemove", "--sync", str(left + px + dx * step // 10), str(top + py + dy * step // 10))
            x.run("xdotool", "mouseup", "1")
            time.sleep(0.5)

        start = lumora.geometry()
        drag_from(140, 16, 50, 40)  # on the View trigger: a child without the drag attribute
        self.assertEqual(lumora.geometry(), start)
        drag_from(500, 16, -90, 70)  # on the bar itself
        moved = lumora.geometry()
        self.assertEqual((moved[0] - start[0], moved[1] - start[1]), (-90, 70))

        def double_press():
            left, top, _, _ = lumora.geometry()
            x.run("xdotool", "mousemove", "--sync", str(left + 500), str(top + 16),
                  "click", "--repeat", "2", "--delay", "80", "1")
            time.sleep(1)

        double_press()
        self.assertEqual(lumora.geometry(), (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT))
        double_press()
        self.assertEqual(lumora.geometry()[2:], (1400, 900))

    def test_without_a_display_the_process_panics(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([str(BINARY)], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(result.returncode, -signal.SIGABRT)
        self.assertRegex(result.stderr.decode(),
                         r"^💥 \[Quorvel Backend Panic\]: error while running the application: "
                         r"cannot open display: .* at src/lib\.cpp:\d+ \n$")

    def test_window_opens_centred_undecorated_with_a_minimum_size(self):
        lumora = self.start()
        lumora.wait_ready()
        left, top, width, height = lumora.geometry()
        self.assertEqual((width, height), (1400, 900))
        self.assertLessEqual(abs(left - (SCREEN_WIDTH - width) // 2), 1)
        self.assertLessEqual(abs(top - (SCREEN_HEIGHT - height) // 2), 1)
        hints = x.run("xprop", "-id", lumora.window_id(), "_MOTIF_WM_HINTS")
        self.assertRegex(hints, r"= 0x2, 0x0, 0x0", "decorations must be off")
        x.run("xdotool", "windowsize", "--sync", lumora.window_id(), "300", "200")
        time.sleep(0.5)
        _, _, width, height = lumora.geometry()
        self.assertGreaterEqual(width, 800)
        self.assertGreaterEqual(height, 500)


if __name__ == "__main__":
    unittest.main()
