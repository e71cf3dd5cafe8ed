"""The controller link through the real binary: start-up, intake, output and exit."""

import json
import os
import select
import signal
import subprocess
import threading
import time
import unittest

import lumora
from tests.e2e.lumora_process import (BINARY, PATIENCE, SCREEN_HEIGHT, SCREEN_WIDTH, Window, XServer, start,
                                      wait_until)

x = None


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def echo(token):
    return {"action": "echo", "token": token}


def tokens(stream, count, timeout=PATIENCE):
    return [stream.get(timeout=timeout).data["token"] for _ in range(count)]


class LinkTest(unittest.TestCase):
    def start(self, **kwargs):
        app, lines = start(x, **kwargs)
        self.addCleanup(app.terminate)
        return app, lines

    def spawn(self, **popen):
        """The binary without the library, for links the library never makes."""
        process = subprocess.Popen([str(BINARY)], env=x.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **popen)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        deadline = time.monotonic() + PATIENCE
        output = b""
        while b"__READY__\n" not in output:
            self.assertTrue(select.select([process.stdout], [], [], max(0.0, deadline - time.monotonic()))[0],
                            "no ready line")
            output += os.read(process.stdout.fileno(), 1 << 16)
        return process

    def test_start_up_order_and_lines_written_before_ready(self):
        app, lines = self.start(wait_ready=False)
        with app.records("echo") as echoes:
            for n in range(50):
                app.send(echo(n))
            app.wait_ready(15)
            self.assertEqual(tokens(echoes, 50), list(range(50)))
        setup = json.loads(lines.text()[0])
        self.assertEqual(list(setup), ["action", "level", "message", "target"])
        self.assertEqual((setup["action"], setup["level"], setup["target"]), ("log", "DEBUG", "quorvel_lib"))
        self.assertGreater(lines.wait_for(lambda line: line == "__READY__"), 0)
        self.assertEqual(lines.text().count("__READY__"), 1)

    def test_unusable_lines_are_dropped_and_their_neighbours_delivered(self):
        app, _ = self.start()
        with app.records("echo", "js_error") as records:
            app.send(echo(1))
            app.send_raw(b"   \t\n\n\r\n\xe3\x80\x80\xc2\xa0\x0b\n")  # spaces, empty, CR only, Unicode blanks
            app.send_raw(b'{"action":"echo","token":99,"bad":"\xff"}\n')
            app.send_raw(b'{"action":"echo","token":2}\r\n')
            app.send_raw(b'  {"action":"echo","token":3}  \n')
            app.send_raw(b'{"action":"echo","token":4}')  # no line feed
            app.end_input()
            got = [records.get(timeout=PATIENCE) for _ in range(4)]
            self.assertEqual([(r.action, r.data["token"]) for r in got], [("echo", n) for n in (1, 2, 3, 4)],
                             "a blank line must never reach the page")
        self.assertIsNone(app.process.poll(), "end of input ends only the forwarding")

    def test_a_line_of_megabytes_arrives_whole_between_short_lines(self):
        app, _ = self.start()
        # Several batches long, raw UTF-8, with characters of one to four bytes across
        # every place the host may cut the line into parts.
        token = "a\u00a3\u20ac\U0001f4a5" * 400_000
        big = ('{"action":"echo","token":"%s"}\n' % token).encode()
        with app.records("echo") as echoes:
            app.send(echo(1))
            app.send_raw(big)
            app.send(echo(3))
            self.assertEqual(tokens(echoes, 3), [1, token, 3])

    def test_stdin_closed_at_start(self):
        process = self.spawn(preexec_fn=lambda: os.close(0))
        window = Window(x, process.pid)
        window.id()
        # Input has ended at once. An exit on that is an event that must not come: it is
        # watched for a bounded time, there is no condition to wait for instead.
        with self.assertRaises(subprocess.TimeoutExpired):
            process.wait(timeout=0.5)
        window.close_by_button()
        self.assertEqual(process.wait(timeout=PATIENCE), 0)

    def test_closed_stdout_does_not_stop_the_process(self):
        process = self.spawn(stdin=subprocess.PIPE)
        process.stdout.close()
        for n in range(200):
            process.stdin.write(json.dumps({"action": "update_indicator", "indicator": "x", "params": {"n": n}}).encode()
                                + b"\n" + json.dumps(echo(n)).encode() + b"\n")
        process.stdin.flush()
        window = Window(x, process.pid)
        window.id()
        # The page answers into the closed pipe meanwhile, and nothing outside shows when it
        # is done: an exit, which must not come, is watched for a bounded time.
        with self.assertRaises(subprocess.TimeoutExpired):
            process.wait(timeout=1.5)
        window.close_by_button()
        self.assertEqual(process.wait(timeout=PATIENCE), 0)
        self.assertEqual(process.stderr.read(), b"")

    def test_closing_exits_0_while_the_controller_keeps_writing(self):
        for close in ("button", "window manager"):
            with self.subTest(close=close):
                app, lines = self.start()
                window = Window(x, app.process.pid)
                written = threading.Event()

                def flood():
                    try:
                        while True:
                            for n in range(1000):
                                app.send({"action": "noop", "i": n})
                            written.set()
                    except lumora.LumoraError:
                        pass  # the window closed: Lumora no longer reads

                threading.Thread(target=flood, daemon=True).start()
                self.assertTrue(written.wait(PATIENCE))
                if close == "button":
                    window.close_by_button()
                else:
                    x.run("wmctrl", "-i", "-c", window.id())
                self.assertEqual(app.wait(PATIENCE), 0)
                # Lines still arriving must not reach the web view the window took with it.
                self.assertEqual([r for r in lines.records() if r.get("level") == "ERROR"], [])

    def test_two_instances_run_side_by_side(self):
        (first, _), (second, _) = self.start(), self.start()
        self.assertNotEqual(Window(x, first.process.pid).id(), Window(x, second.process.pid).id())
        for app in (first, second):
            app.wait_idle(PATIENCE)

    def test_title_bar_drags_and_double_press_toggles_maximise(self):
        app, _ = self.start()
        window = Window(x, app.process.pid)

        def offset_from(origin):
            return tuple(now - then for now, then in zip(window.geometry()[:2], origin[:2]))

        def drag_bar(px, py, dx, dy):
            """Presses the bar at (px, py) and releases it (dx, dy) away once the window has
            followed: the press goes to the page, which asks the host to move the window,
            and motion before the move has begun is lost to it. Nothing outside shows when
            it has begun, so while the window stays put, the pointer steps off its end point
            and back; the move places the window by the pointer's offset from the press."""
            origin = window.geometry()
            window.point_at(px, py, "mousedown", "1")
            end = (str(origin[0] + px + dx), str(origin[1] + py + dy))

            def followed():
                offset = offset_from(origin)
                if offset == (0, 0):
                    x.run("xdotool", "mousemove", str(int(end[0]) + 1), end[1], "mousemove", *end)
                return offset == (dx, dy)

            wait_until(followed, lambda: f"the window did not follow the bar: moved by {offset_from(origin)}")
            x.run("xdotool", "mouseup", "1")

        start_geometry = window.geometry()
        # On the View trigger, a child without the drag attribute: press, move, release.
        window.point_at(140, 16, "mousedown", "1", "mousemove_relative", "25", "20", "mousemove_relative", "25", "20",
                        "mouseup", "1")
        drag_bar(500, 16, -90, 70)
        # Had the View trigger moved the window, its offset would be in this one.
        self.assertEqual(offset_from(start_geometry), (-90, 70))

        def double_press(px):
            window.point_at(px, 16, "click", "--repeat", "2", "--delay", "80", "1")

        double_press(500)
        wait_until(lambda: window.geometry() == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                   lambda: f"not maximised: {window.geometry()}")
        # The toolkit counts a press within twice the double-click time of a pair's first
        # press, at the same spot, as a third click; a pair elsewhere on the bar starts afresh.
        double_press(600)
        wait_until(lambda: window.geometry()[2:] == (1400, 900), lambda: f"not restored: {window.geometry()}")

    def test_without_a_display_the_process_panics(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([str(BINARY)], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(result.returncode, -signal.SIGABRT)
        self.assertRegex(result.stderr.decode(),
                         r"^💥 \[Quorvel Backend Panic\]: error while running the application: "
                         r"cannot open display: .* at src/lib\.cpp:\d+ \n$")

    def test_window_opens_centred_undecorated_with_a_minimum_size(self):
        app, _ = self.start()
        window = Window(x, app.process.pid)
        left, top, width, height = window.geometry()
        self.assertEqual((width, height), (1400, 900))
        self.assertLessEqual(abs(left - (SCREEN_WIDTH - width) // 2), 1)
        self.assertLessEqual(abs(top - (SCREEN_HEIGHT - height) // 2), 1)
        hints = x.run("xprop", "-id", window.id(), "_MOTIF_WM_HINTS")
        self.assertRegex(hints, r"= 0x2, 0x0, 0x0", "decorations must be off")
        x.run("xdotool", "windowsize", "--sync", window.id(), "300", "200")
        wait_until(lambda: window.geometry()[2] >= 800 and window.geometry()[3] >= 500,
                   lambda: f"shrunk below the minimum: {window.geometry()}")


if __name__ == "__main__":
    unittest.main()
