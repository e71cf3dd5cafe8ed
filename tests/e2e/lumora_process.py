"""The real Lumora binary, driven through the client library as any controller drives it,
on an X server of the test module's own (the library's Xvfb, with openbox as the window
manager so that size limits, centring and closing behave as on a desktop)."""

import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

import lumora
from tests.e2e import png

REPO = Path(__file__).resolve().parents[2]
BINARY = REPO / "build" / "lumora"
SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080


class XServer:
    """A private display with a window manager, for one test module."""

    def __init__(self):
        self.display = lumora.VirtualDisplay(SCREEN_WIDTH, SCREEN_HEIGHT)
        self.env = self.display.env
        self.config_home = tempfile.mkdtemp(prefix="lumora-wm-")
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env={**self.env, "XDG_CONFIG_HOME": self.config_home},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # Generous, as it costs nothing when the window manager answers at once; a failed
            # start must not leave an X server behind.
            wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True).returncode == 0,
                       "the window manager did not start", timeout=60)
        except BaseException:
            self.close()
            raise

    def close(self):
        self.wm.terminate()
        self.wm.wait(timeout=10)
        self.display.close()
        shutil.rmtree(self.config_home, ignore_errors=True)

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20).stdout

    def screenshot(self, path, window):
        subprocess.run(["import", "-window", window, str(path)], env=self.env, check=True, timeout=30)


class Lines:
    """Every line Lumora writes, in order, as the library's trace hands them over."""

    def __init__(self):
        self._lines = []
        self._cond = threading.Condition()

    def __call__(self, line):
        with self._cond:
            self._lines.append(line)
            self._cond.notify_all()

    def text(self):
        with self._cond:
            return [line.decode("utf-8", "replace") for line in self._lines]

    def records(self):
        """The JSON records among the lines, parsed (the ready line is not one)."""
        return [json.loads(line) for line in self.text() if line.startswith("{")]

    def wait_for(self, predicate, timeout=15):
        """The index of the first line that satisfies `predicate` (given the line's text)."""
        with self._cond:
            found = self._cond.wait_for(lambda: next((i for i, line in enumerate(self._lines)
                                                      if predicate(line.decode("utf-8", "replace"))), None),
                                        timeout)
        if found is None:
            raise AssertionError(f"no matching line within {timeout}s; got {self.text()[-10:]}")
        return found


def records_so_far(stream, action=None):
    """Every `action` record (every record, for None) that has come into `stream` (a
    Lumora.records() stream); wait_idle first."""
    found = []
    while True:
        try:
            record = stream.get(timeout=0)
        except TimeoutError:
            return found
        if action is None or record.action == action:
            found.append(record)


def start(x, strict=True, **kwargs):
    """A Lumora on `x`, its standard error captured; (app, Lines of its output). Strict, as
    a test should be, unless it sends commands that are to be refused."""
    lines = Lines()
    app = lumora.Lumora(BINARY, env=x.env, capture_stderr=True, trace=lines, strict=strict, **kwargs)
    return app, lines


class Window:
    """The window of the process `pid` on `x`, seen and handled through X."""

    def __init__(self, x, pid):
        self.x, self.pid = x, pid

    def id(self, timeout=10):
        """The main window: the largest visible window of the process, since a tooltip the
        page shows (a button's title) is a window of the process too."""
        ids = []

        def appeared():
            ids[:] = self.x.run("xdotool", "search", "--onlyvisible", "--pid", str(self.pid)).split()
            return bool(ids)

        wait_until(appeared, "the window did not appear", timeout)
        return max(ids, key=lambda window: _area(self.x, window))

    def geometry(self):
        """(x, y, width, height) of the window on the screen."""
        return _geometry(self.x, self.id())

    def click(self, px, py):
        """Clicks at a point of the window, in window coordinates."""
        left, top, _, _ = self.geometry()
        # A synchronous move to where the pointer already is waits for a motion that never
        # comes (a previous test may have clicked the same button), so leave that place first.
        self.x.run("xdotool", "mousemove", str(left + px + 1), str(top + py + 1))
        self.x.run("xdotool", "mousemove", "--sync", str(left + px), str(top + py), "click", "1")

    def close_by_button(self):
        _, _, width, _ = self.geometry()
        self.click(width - 22, 16)  # the title bar's close button

    def screenshot(self, path):
        self.x.screenshot(path, self.id())

    def pixels(self):
        """(width, height, rows) of the window as it shows now, rows[y][x] an (r, g, b) tuple."""
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "window.png"
            self.screenshot(path)
            self.x.run("convert", str(path), "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            return png.decode(path.read_bytes())

    def settled_pixels(self, before=None, timeout=20):
        """The rows of the window once it has settled: the page paints in the frames after
        a command or an input, so captures are taken until two in a row are the same (and
        differ from the rows `before`, when given). At the timeout, the last capture."""
        deadline = time.monotonic() + timeout
        previous = None
        while True:
            _, _, rows = self.pixels()
            if (rows == previous and rows != before) or time.monotonic() > deadline:
                return rows
            previous = rows


def _geometry(x, window):
    values = {}
    for line in x.run("xdotool", "getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.isdigit() else value
    return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]


def _area(x, window):
    try:
        _, _, width, height = _geometry(x, window)
    except KeyError:  # gone since the search, as a tooltip may be
        return 0
    return width * height


def web_process(pid):
    """The PID of the web process that shows the page of Lumora `pid` (a child of it; no
    sandbox helper stands between them here), or None while there is none."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:  # ended since the listing
            continue
        name, parent = text[text.index("(") + 1:text.rindex(")")], int(text[text.rindex(")") + 2:].split()[1])
        # The kernel keeps the first 15 bytes of a process's name.
        if parent == pid and name == "WebKitWebProces":
            return int(entry)
    return None


def wait_until(condition, failure, timeout=10):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(failure)
        time.sleep(0.05)
