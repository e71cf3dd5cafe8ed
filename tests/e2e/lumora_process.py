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
# How long a test waits for what must come (a record, a window, pixels) before it fails:
# generous, since a loaded machine can be many times slower than a quiet one, and it
# costs nothing when things work.
PATIENCE = 120


class XServer:
    """A private display with a window manager, for one test module."""

    def __init__(self):
        self.display = lumora.VirtualDisplay(SCREEN_WIDTH, SCREEN_HEIGHT)
        self.config_home = tempfile.mkdtemp(prefix="lumora-wm-")
        self.wm = None
        try:
            # Two presses make a double press when the second comes within the double-click
            # time of the first. xdotool's presses, 80 ms apart, can reach the window seconds
            # apart on a loaded machine; a hand's would not.
            (Path(self.config_home) / "gtk-3.0").mkdir()
            (Path(self.config_home) / "gtk-3.0" / "settings.ini").write_text("[Settings]\ngtk-double-click-time=5000\n")
            self.env = {**self.display.env, "XDG_CONFIG_HOME": self.config_home}
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Generous, as it costs nothing when the window manager answers at once; a failed
            # start must not leave an X server behind.
            wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True).returncode == 0,
                       "the window manager did not start", timeout=2 * PATIENCE)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.wm:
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

    def wait_for(self, predicate, timeout=PATIENCE):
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

    def id(self, timeout=PATIENCE):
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

    def managed(self):
        """Whether the window manager has taken the window and shows it."""
        return "window state: Normal" in self.x.run("xprop", "-id", self.id(), "WM_STATE")

    def point_at(self, px, py, *then):
        """Moves the pointer to a point of the window, in window coordinates, then gives
        xdotool the commands `then` (a click, say) in the same call: on a loaded machine,
        clicks sent by a call of their own were lost in about half the runs."""
        # Until the window manager has taken the window it may still place it elsewhere,
        # and the pointer would go where the window no longer is.
        wait_until(self.managed, "the window manager did not take the window")
        left, top, _, _ = self.geometry()
        # A synchronous move to where the pointer already is waits for a motion that never
        # comes (a previous test may have clicked the same button), so leave that place first.
        self.x.run("xdotool", "mousemove", str(left + px + 1), str(top + py + 1))
        self.x.run("xdotool", "mousemove", "--sync", str(left + px), str(top + py), *then)

    def click(self, px, py):
        """Clicks at a point of the window, in window coordinates."""
        self.point_at(px, py, "click", "1")

    def close_by_button(self):
        """Clicks the title bar's close button once the page takes pointer input there: the
        button turns red under the pointer. On a loaded machine the page can go on missing
        pointer input for many seconds after it is ready, and a click then is lost, so the
        pointer comes onto the button again until it lights up, and only then clicks."""
        _, _, width, _ = self.geometry()

        def lit():
            self.point_at(width - 22, 16)
            r, g, b = self.pixels()[2][26][width - 8]  # inside the button, off its cross
            return r > 180 and g < 80 and b < 80

        wait_until(lit, "the close button did not light up under the pointer")
        self.x.run("xdotool", "click", "1")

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


def wait_until(condition, failure, timeout=PATIENCE):
    """Polls `condition` until it holds; after `timeout` seconds fails with `failure`, a
    text or a function that gives the text then."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(failure() if callable(failure) else failure)
        time.sleep(0.05)
