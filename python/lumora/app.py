"""One Lumora process: its start, its end, and the commands that concern the whole window."""

import itertools
import json
import os
import subprocess
import threading

from .chart import CHART_IDS, Chart
from .display import display_environment
from .errors import LumoraError
from .executable import find_executable
from .options import present
from .records import RecordReader
from .writer import LineWriter

_COMPACT = json.JSONEncoder(separators=(",", ":"), allow_nan=False).encode


class Lumora:
    """A running Lumora window, driven through its standard streams.

        with Lumora() as app:
            btc = app.chart(0).candlestick("btc", name="BTC/USD", up_color="#26a69a")
            btc.set(bars)
            app.on("trade", print)
            ...

    Starting waits for the ready line (`ready_timeout` seconds; pass wait_ready=False to
    write commands before it and call wait_ready() later). Leaving the block closes
    Lumora's input and waits until the user closes the window; leaving it by an
    exception terminates Lumora instead.

    `executable`: the path to start; else $LUMORA_EXECUTABLE, else build/lumora of the
    checkout, else lumora on PATH. `args`: arguments for it. `display`: the X display
    to draw on (see VirtualDisplay); else the environment's. `env`: the environment
    (default: this process's). `capture_stderr`: keep Lumora's standard error in
    `stderr_output` instead of passing it through. `trace`: a callable given every line
    Lumora writes, as bytes without its line feed, on the reader thread.
    """

    def __init__(self, executable=None, *, args=(), display=None, env=None, ready_timeout=30.0,
                 wait_ready=True, capture_stderr=False, trace=None):
        self.executable = find_executable(executable)
        if display is not None:
            env = display_environment(display, env)
        self.process = subprocess.Popen(
            [self.executable, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE if capture_stderr else None, env=env)
        self._stderr = bytearray()
        if capture_stderr:
            threading.Thread(target=self._read_stderr, name="lumora-stderr", daemon=True).start()
        self._writer = LineWriter(self.process.stdin)
        self._reader = RecordReader(self.process.stdout, trace)
        self._tokens = itertools.count(1)
        self._charts = [Chart(self, chart_id) for chart_id in CHART_IDS]
        if wait_ready:
            try:
                self.wait_ready(ready_timeout)
            except BaseException:  # an interrupt while waiting must not leave the window behind
                self.terminate()
                raise

    # --- life of the process --------------------------------------------------------------
    def wait_ready(self, timeout=30.0):
        """Waits for the ready line; LumoraError quoting Lumora's last log records if it fails."""
        if self._reader.wait_ready(timeout):
            return
        if self._reader.ended:
            try:
                status = self.process.wait(5)
            except subprocess.TimeoutExpired:
                status = "unknown (it closed its output but still runs)"
            self.terminate()
            raise LumoraError(f"Lumora ({self.executable}) ended with status {status} before it was ready"
                              + self._last_words())
        self.terminate()
        raise LumoraError(f"Lumora ({self.executable}) was not ready within {timeout} s" + self._last_words())

    def _last_words(self):
        logs = list(self._reader.recent_logs)
        text = ("; its last log records:\n" + "\n".join(f"  {e.level} {e.target}: {e.message}" for e in logs)
                if logs else "; it wrote no log record")
        if self._stderr:
            text += "\nits standard error ends with:\n  " + bytes(self._stderr[-2000:]).decode("utf-8", "replace")
        return text

    def _read_stderr(self):
        with self.process.stderr:
            for chunk in iter(lambda: self.process.stderr.read1(1 << 16), b""):
                self._stderr += chunk

    @property
    def stderr_output(self):
        """What Lumora wrote to its standard error so far (with capture_stderr=True)."""
        return bytes(self._stderr)

    def end_input(self):
        """Writes what is queued and closes Lumora's input. The window stays open and usable."""
        self._writer.close()

    def wait(self, timeout=None):
        """Waits until Lumora ends (the user closed the window); its exit status.

        Raises TimeoutError when it still runs after `timeout` seconds.
        """
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"Lumora still runs after {timeout} s") from None
        self._reader.wait_ended(5)
        return status

    def close(self, timeout=None):
        """end_input(), then wait(timeout): the window closes when the user closes it."""
        self.end_input()
        return self.wait(timeout)

    def terminate(self, grace=5.0):
        """Ends Lumora now (SIGTERM, SIGKILL after `grace` seconds); its exit status."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(grace)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._writer.close()  # after the end: a full pipe can no longer block it
        self._reader.wait_ended(5)
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            self.terminate()
            return
        try:
            self.close()
        except BaseException:
            self.terminate()
            raise

    # --- talking to the page -----------------------------------------------------------------
    def send(self, command):
        """Writes one command (a dict with an "action") as it is."""
        if not isinstance(command, dict) or not isinstance(command.get("action"), str):
            raise TypeError("a command is a dict with a string 'action'")
        self._writer.write(_COMPACT(command) + "\n")

    def send_raw(self, data):
        """Writes bytes or text exactly as given: lines you encoded yourself, line feeds included."""
        self._writer.write(data)

    def _write(self, *parts):
        """Writes the parts of whole lines as one unit: no other thread's line comes between them."""
        self._writer.write(*parts)

    def flush(self, timeout=None):
        """Waits until every command written so far is in the pipe (not yet run by the page)."""
        self._writer.flush(timeout)

    def wait_idle(self, timeout=60.0):
        """Returns once the page has run every command written before this call.

        Sends an `echo` command and waits for the page's answer. Raises TimeoutError
        after `timeout` seconds and LumoraError when Lumora ends first.
        """
        token = f"idle-{next(self._tokens)}"
        answer = self._reader.expect("echo", token)
        try:
            self._writer.write(_COMPACT({"action": "echo", "token": token}) + "\n")
            answer.wait(timeout, "echo from the page")
        finally:
            self._reader.forget("echo", token)

    def _screenshot(self, chart_id, timeout):
        filename = f"{chart_id}-{next(self._tokens)}.png"
        answer = self._reader.expect("screenshot", filename)
        try:
            self._writer.write(_COMPACT({"action": "take_screenshot", "chartId": chart_id,
                                         "filename": filename}) + "\n")
            return answer.wait(timeout, f"screenshot of {chart_id}")
        finally:
            self._reader.forget("screenshot", filename)

    def on(self, action, callback=None):
        """Calls `callback(data)` for every record of `action` ("trade", "update_indicator", ...).

        Callbacks run on one thread of their own, in the order of the records; one that
        raises is logged and the others go on. Usable as a decorator: @app.on("trade").
        """
        if callback is None:
            return lambda function: self.on(action, function)
        self._reader.add_callback(action, callback)
        return callback

    def off(self, action, callback):
        """Stops calling `callback` for `action`."""
        self._reader.remove_callback(action, callback)

    def records(self, *actions):
        """A RecordStream of the action records (only `actions`, when named) from now on."""
        return self._reader.open_stream(actions)

    def chart(self, chart):
        """The Chart 0 to 3, by number or by id ("chart-2")."""
        index = CHART_IDS.index(chart) if isinstance(chart, str) and chart in CHART_IDS else chart
        if not isinstance(index, int) or not 0 <= index < len(CHART_IDS):
            raise ValueError(f"there are charts 0 to 3 (or {', '.join(CHART_IDS)}), not {chart!r}")
        return self._charts[index]

    # --- the window as a whole ----------------------------------------------------------------
    def layout(self, layout):
        """Shows one to four charts: "single", "2x1", "1x2", "1p2" or "2x2" (set_layout)."""
        self.send({"action": "set_layout", "layout": layout})

    def notify(self, message, type="info", *, duration=None, text_color=None):
        """Shows a notification: type "success", "error", "warning" or "info"; duration in ms."""
        self.send({"action": "show_notification",
                   "data": present(message=message, type=type, duration=duration, text_color=text_color)})

    def hide_loading(self):
        """Removes the loading overlay."""
        self.send({"action": "hide_loading"})

    def set_tooltip(self, enabled):
        """Switches the floating tooltip of every chart on or off."""
        self.send({"action": "set_tooltip", "data": {"enabled": bool(enabled)}})

    def set_timezone(self, timezone):
        """The IANA time zone of every time label ("UTC", "Europe/Berlin", ...)."""
        self.send({"action": "set_timezone", "data": {"timezone": timezone}})

    def set_sync(self, enabled):
        """Switches the synchronisation of time range and crosshair across charts on or off."""
        self.send({"action": "set_sync", "data": {"enabled": bool(enabled)}})

    def set_legend_visibility(self, visible):
        """Shows or hides the legends of all charts."""
        self.send({"action": "set_legend_visibility", "data": {"visible": bool(visible)}})

    def remove_all_markers(self):
        """Removes every marker of every series."""
        self.send({"action": "remove_all_markers"})

    def remove_all_boxes(self):
        """Removes every box of every chart."""
        self.send({"action": "remove_all_boxes"})

    def remove_all_positions(self):
        """Removes every position tool of every chart."""
        self.send({"action": "remove_all_positions"})

    def remove_all_line_tools(self):
        """Removes every line tool of every chart."""
        self.send({"action": "remove_all_line_tools"})

    # --- indicators -----------------------------------------------------------------------------
    def register_indicator(self, indicator, *, params=None, schema=None, owner_id=None, ind_type=None):
        """Stores an indicator's parameters and the schema the settings dialog edits
        (register_indicator_metadata); owner_id and ind_type come back in update_indicator."""
        self.send({"action": "register_indicator_metadata", "indicator": indicator,
                   "data": {"params": params or {}, "schema": schema or {}, "owner_id": owner_id,
                            "ind_type": ind_type}})

    def update_indicator(self, indicator, params):
        """Stores new parameters of a registered indicator; the page echoes them as update_indicator."""
        self.send({"action": "update_indicator", "indicator": indicator, "params": params})

    def open_indicator_settings(self, indicator):
        """Opens the settings dialog of an indicator."""
        self.send({"action": "open_indicator_settings", "indicator": indicator})

    # --- trading panels ---------------------------------------------------------------------------
    def set_trading_visibility(self, visible):
        """Shows or hides the execution and positions panels together."""
        self.send({"action": "set_trading_visibility", "data": {"visible": bool(visible)}})

    def update_positions(self, positions):
        """Shows the open positions: dicts of side, qty, entry, price, tp, sl, pnl."""
        self.send({"action": "update_positions", "data": list(positions)})

    def update_history(self, trades):
        """Shows the closed trades: dicts of side, qty, entry, exit, pnl."""
        self.send({"action": "update_history", "data": list(trades)})

    def update_trend(self, rows):
        """Fills the trend panel: a dict of row name to value, such as {"M15": "up"}."""
        self.send({"action": "update_trend", "data": dict(rows)})

    def set_trend_info_visibility(self, visible):
        """Shows or hides the trend panel."""
        self.send({"action": "set_trend_info_visibility", "data": {"visible": bool(visible)}})
