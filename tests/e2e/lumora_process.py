"""Drives the real Lumora binary as a controller does: bytes in on stdin, records out
on stdout, pixels on an X server of the test's own (Xvfb, with openbox as the window
manager so that size limits, centring and closing behave as on a desktop)."""

import fcntl
import json
import os
import select
import shutil
import subprocess
import struct
import tempfile
import termios
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
BINARY = REPO / "build" / "lumora"
SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080


class XServer:
    """An Xvfb display with a window manager, for one test module."""

    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = {**os.environ, "DISPLAY": self.display}
        self.env.pop("WAYLAND_DISPLAY", None)
        self.config_home = tempfile.mkdtemp(prefix="lumora-wm-")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env={**self.env, "XDG_CONFIG_HOME": self.config_home},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait(timeout=10)
        shutil.rmtree(self.config_home, ignore_errors=True)

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20).stdout

    def screenshot(self, path, window=None):
        subprocess.run(["import", "-window", window or "root", str(path)], env=self.env, check=True, timeout=30)


class Lumora:
    """One Lumora process with pipes on all three streams."""

    def __init__(self, x, stdin_closed=False):
        self.x = x
        self.lines = []  # (monotonic time, bytes without the line feed)
        self.cond = threading.Condition()
        preexec = (lambda: os.close(0)) if stdin_closed else None
        self.started = time.monotonic()
        self.process = subprocess.Popen(
            [str(BINARY)], env=x.env, preexec_fn=preexec,
            stdin=None if stdin_closed else subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.stderr = b""
        self._pending = b""
        self.resume_reading()
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read_stdout(self):
        fd = self.process.stdout.fileno()
        while not self.stop_reading.is_set():
            if not select.select([fd], [], [], 0.1)[0]:
                continue
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                break
            *complete, self._pending = (self._pending + chunk).split(b"\n")
            with self.cond:
                now = time.monotonic()
                self.lines.extend((now, line) for line in complete)
                self.cond.notify_all()

    def pause_reading(self):
        """Stops reading Lumora's standard output, as a stalled controller does."""
        self.stop_reading.set()
        self.stdout_reader.join()

    def resume_reading(self):
        self.stop_reading = threading.Event()
        self.stdout_reader = threading.Thread(target=self._read_stdout, daemon=True)
        self.stdout_reader.start()

    def unread_bytes(self):
        """How many bytes wait in the standard-output pipe."""
        count = fcntl.ioctl(self.process.stdout.fileno(), termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", count)[0]

    def close_stdout(self):
        """Closes the controller's end of Lumora's standard output."""
        self.pause_reading()
        self.process.stdout.close()

    def _read_stderr(self):
        self.stderr = self.process.stderr.read()

    # --- input -------------------------------------------------------------------
    def send(self, *lines):
        """Writes each line (a dict, str or bytes) followed by a line feed."""
        data = b"".join(encode(line) + b"\n" for line in lines)
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_stdin(self):
        self.process.stdin.close()

    # --- output ------------------------------------------------------------------
    def wait_for(self, predicate, timeout=15, start=0):
        """The index of the first line from `start` on that satisfies `predicate`."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if predicate(self.lines[i][1]):
                        return i
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    raise AssertionError(f"no matching line within {timeout}s; got {self.text_lines()[-10:]}")
                self.cond.wait(remaining)

    def wait_ready(self, timeout=15):
        return self.wait_for(lambda line: line == b"__READY__", timeout)

    def text_lines(self):
        with self.cond:
            return [line.decode("utf-8", "replace") for _, line in self.lines]

    def records(self):
        """Every JSON record written so far (the ready line excluded)."""
        return [json.loads(line) for line in self.text_lines() if line.startswith("{")]

    def actions(self, name):
        return [r["data"] for r in self.records() if r.get("action") == name]

    # --- window ------------------------------------------------------------------
    def window_id(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.x.run("xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)).split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise AssertionError("the window did not appear")

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.x.run("xdotool", "getwindowgeometry", "--shell", self.window_id()).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.isdigit() else value
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def click(self, x, y):
        """Clicks at a point of the window, in window coordinates."""
        wx, wy, _, _ = self.geometry()
        self.x.run("xdotool", "mousemove", "--sync", str(wx + x), str(wy + y), "click", "1")

    def screenshot(self, path):
        self.x.screenshot(path, self.window_id())

    def close_by_window_manager(self):
        self.x.run("wmctrl", "-i", "-c", self.window_id())

    def wait_exit(self, timeout=15):
        return self.process.wait(timeout=timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)


def encode(line):
    if isinstance(line, bytes):
        return line
    if isinstance(line, str):
        return line.encode()
    return json.dumps(line, separators=(",", ":")).encode()


# --- the echo probe: a command the page answers on stdout -------------------------
PROBE_ID = "probe"


def register_probe():
    return {"action": "register_indicator_metadata", "indicator": PROBE_ID,
            "data": {"params": {}, "schema": {}, "owner_id": "e2e", "ind_type": "probe"}}


def probe(n):
    return {"action": "update_indicator", "indicator": PROBE_ID, "params": {"n": n}}


def probe_numbers(lumora):
    return [d["params"]["n"] for d in lumora.actions("update_indicator") if d.get("indicator") == PROBE_ID]
