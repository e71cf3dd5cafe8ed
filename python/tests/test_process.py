"""Starting, feeding and ending the process, against the fake."""
import logging
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path
from unittest import mock

import lumora
from lumora import executable
from lumora.writer import LineWriter
from . import fake


class FindExecutableTest(unittest.TestCase):
    def test_order_of_places(self):
        with tempfile.TemporaryDirectory() as folder:
            mine = os.path.join(folder, "lumora")
            with open(mine, "w") as f:
                f.write("#!/bin/sh\n")
            os.chmod(mine, stat.S_IRWXU)
            missing = os.path.join(folder, "nope")
            checkout = os.path.join(folder, "build-lumora")
            cases = [  # explicit, $LUMORA_EXECUTABLE, checkout build exists, PATH -> found
                (mine, missing, True, "", mine),
                (None, mine, True, "", mine),
                (None, None, True, "", checkout),
                (None, None, False, folder, mine),
            ]
            for explicit, from_env, built, path, want in cases:
                with self.subTest(explicit=explicit, env=from_env, built=built, path=path):
                    env = {"PATH": path} if from_env is None else {"PATH": path, "LUMORA_EXECUTABLE": from_env}
                    with mock.patch.dict(os.environ, env, clear=True), \
                            mock.patch.object(executable, "_CHECKOUT_BUILD", checkout if built else missing), \
                            mock.patch("os.access", lambda p, mode: p in (mine, checkout) if built else p == mine):
                        self.assertEqual(executable.find_executable(explicit), want)
            for explicit, from_env in ((missing, None), (None, missing)):
                env = {"PATH": ""} if from_env is None else {"PATH": "", "LUMORA_EXECUTABLE": from_env}
                with self.subTest(explicit=explicit, env=from_env), mock.patch.dict(os.environ, env, clear=True):
                    with self.assertRaisesRegex(FileNotFoundError, "nope"):
                        executable.find_executable(explicit)

    def test_only_a_checkout_offers_its_build(self):
        # Each tree has an executable build/lumora two levels above the package; only in a
        # checkout is it Lumora's.
        trees = [  # files besides the package and build/lumora -> the package runs from a checkout
            (["python/pyproject.toml", "CMakeLists.txt"], "python/lumora", True),
            ([], "lib/python3/dist-packages/lumora", False),
            (["CMakeLists.txt"], "venv/lib/python3.11/site-packages/lumora", False),
            (["python/pyproject.toml"], "python/lumora", False),
        ]
        for files, package, in_checkout in trees:
            with self.subTest(package=package, files=files), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                package_dir = root / package
                build = package_dir.parents[1] / "build" / "lumora"
                for path in [*(root / f for f in files), package_dir / "__init__.py", build]:
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.touch(mode=0o755)
                self.assertEqual(executable.checkout_build(package_dir), build if in_checkout else None)


@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class DisplayTest(unittest.TestCase):
    def test_a_private_xvfb_only_without_a_display(self):
        with mock.patch.dict(os.environ, {"DISPLAY": ":42"}), lumora.display_if_needed() as display:
            self.assertIsNone(display)
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        with mock.patch.dict(os.environ, environment, clear=True), lumora.display_if_needed(640, 480) as display:
            self.assertRegex(display, r"^:\d+$")
            info = subprocess.run(["xdpyinfo", "-display", display], capture_output=True, text=True)
            self.assertIn("640x480 pixels", info.stdout)
        self.assertNotEqual(subprocess.run(["xdpyinfo", "-display", display], capture_output=True).returncode, 0,
                            "the private Xvfb must be gone after the block")


class StartAndEndTest(unittest.TestCase):
    def test_death_before_ready_quotes_the_last_log_records(self):
        with self.assertRaises(lumora.LumoraError) as caught:
            fake.start("die")
        message = str(caught.exception)
        self.assertIn("ended with status 3 before it was ready", message)
        self.assertIn("DEBUG fake_lumora: setup step done", message)
        self.assertIn("ERROR fake_lumora: cannot open display: :99", message)
        with self.assertRaisesRegex(lumora.LumoraError, "its standard error ends with:\n  panic: no display"):
            fake.start("die", capture_stderr=True)

    def test_no_ready_line_within_the_timeout(self):
        # The wait starts once the fake's log record is in, which its start-up may take
        # longer than the timeout to write on a loaded machine.
        logged = threading.Event()
        handler = logging.Handler()
        handler.emit = lambda record: logged.set()
        log = logging.getLogger("lumora.fake_lumora")
        log.addHandler(handler)
        self.addCleanup(log.removeHandler, handler)
        level = log.level
        log.setLevel(logging.DEBUG)
        self.addCleanup(log.setLevel, level)
        app = fake.start("mute", wait_ready=False)
        self.addCleanup(app.terminate)
        self.assertTrue(logged.wait(60), "the fake wrote no log record")
        started = time.monotonic()
        with self.assertRaisesRegex(lumora.LumoraError, r"not ready within 0.5 s; its last log records:\n"
                                                        r"  DEBUG fake_lumora: setup step done"):
            app.wait_ready(0.5)
        self.assertLess(time.monotonic() - started, 10)

    def test_leaving_the_block_ends_input_and_waits_for_the_exit(self):
        with fake.start() as app:
            app.layout("single")
        self.assertEqual(app.process.returncode, 0)  # the fake ends at the end of its input

    def test_an_exception_in_the_block_terminates_lumora(self):
        with self.assertRaises(KeyError):
            with fake.start("mute", wait_ready=False) as app:
                raise KeyError("controller bug")
        self.assertEqual(app.process.returncode, -signal.SIGTERM)

    def test_writes_after_lumora_ended_raise(self):
        app = fake.start()
        self.addCleanup(app.terminate)
        app.process.kill()
        app.process.wait()
        with self.assertRaises(lumora.LumoraError):
            for _ in range(100):  # the first writes may still be queued when the pipe breaks
                app.layout("2x2")
                app.flush(10)

    def test_a_wait_for_an_answer_ends_when_lumora_ends(self):
        app = fake.start("stall")
        self.addCleanup(app.terminate)
        failure = []
        waiting = threading.Thread(target=lambda: self._catch(failure, app.wait_idle, 60))
        waiting.start()
        app.process.terminate()
        waiting.join(10)
        self.assertFalse(waiting.is_alive())
        self.assertIsInstance(failure[0], lumora.LumoraError)

    @staticmethod
    def _catch(into, function, *args):
        try:
            function(*args)
        except Exception as error:
            into.append(error)


class BackPressureTest(unittest.TestCase):
    def test_a_full_pipe_blocks_the_writer_and_loses_or_reorders_nothing(self):
        with mock.patch("lumora.writer.BUFFER_LIMIT", 64 << 10):
            app = fake.start("stall")
        self.addCleanup(app.terminate)
        count = 4000  # about 300 kB: more than the pipe and the writer's buffer together
        padding = "x" * 50
        writer = threading.Thread(target=lambda: [app.send({"action": "n", "n": n, "pad": padding})
                                                  for n in range(count)])
        with app.records("received") as stream:
            writer.start()
            writer.join(1.0)
            self.assertTrue(writer.is_alive(), "the writer should be held back while nothing reads")
            os.kill(app.process.pid, signal.SIGUSR1)
            writer.join(60)
            self.assertFalse(writer.is_alive())
            app.wait_idle(60)
            numbers = [stream.get(timeout=10).data["n"] for _ in range(count)]
        self.assertEqual(numbers, list(range(count)))

    def test_text_and_bytes_mixed_in_one_batch_arrive_in_order(self):
        read_end, write_end = os.pipe()
        writer = LineWriter(os.fdopen(write_end, "wb"))
        writer.write("né\n", "é\n".encode(), "e\n")  # one unit: the thread takes it as one batch
        writer.close()
        with os.fdopen(read_end, "rb") as pipe:
            self.assertEqual(pipe.read().decode(), "né\né\ne\n")

    def test_lines_in_pieces_arrive_whole_and_in_order_between_other_threads_lines(self):
        # Slices of a few characters cut through every line and every multi-byte character.
        patch = mock.patch("lumora.writer.WRITE_SLICE", 5)
        patch.start()
        self.addCleanup(patch.stop)
        app = fake.start()
        self.addCleanup(app.terminate)
        series = app.chart(0).series("s", "line")
        points = [(1_700_000_000 + 60 * k, 100.25 + k) for k in range(2000)]
        count = 300
        talker = threading.Thread(target=lambda: [app.notify(f"né {n} — €✓") for n in range(count)])

        def calls(app):
            talker.start()
            for _ in range(5):
                series.set(points)
                app.send_raw('{"action":"raw","text":"é"}\n'.encode())  # bytes between text
            talker.join()
        commands = fake.received(app, calls)
        self.assertEqual([c["text"] for c in commands if c["action"] == "raw"], ["é"] * 5)
        loads = [c for c in commands if c["action"] == "set_series_data"]
        notes = [c["data"]["message"] for c in commands if c["action"] == "show_notification"]
        self.assertEqual(len(loads), 5)
        for load in loads:
            self.assertEqual([(p["time"], p["value"]) for p in load["data"]], points)
        self.assertEqual(notes, [f"né {n} — €✓" for n in range(count)])


if __name__ == "__main__":
    unittest.main()
