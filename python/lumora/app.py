"""One Lumora process: its start, its end, and the commands that concern the whole window."""

import concurrent.futures
import itertools
import json
import logging
import subprocess
import threading
from typing import Any, Callable, Iterable, Mapping, Optional, Sequence, Union

from .chart import CHART_IDS, Chart
from .commands import sends, writes
from .declaration import RECORD_ACTIONS
from .display import display_environment
from .errors import CommandError, LumoraError
from .executable import find_executable
from .hints import JSON, Id
from .points import NAIVE
from .records import RecordReader, RecordStream
from .writer import LineWriter

_COMPACT = json.JSONEncoder(separators=(",", ":"), allow_nan=False).encode

logger = logging.getLogger("lumora")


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

    `strict`: a command that Lumora refuses, drops or fails to run raises CommandError,
    naming it, at the next call that waits for Lumora: wait_idle(), a chart's
    screenshot(), or leaving the `with` block (which first waits until the page has run
    everything). Without it such commands are only logged.
    """

    def __init__(self, executable: Optional[str] = None, *, args: Sequence[str] = (), display: Any = None,
                 env: Optional[Mapping[str, str]] = None, ready_timeout: float = 30.0, wait_ready: bool = True,
                 capture_stderr: bool = False, trace: Optional[Callable[[bytes], None]] = None,
                 strict: bool = False):
        self.strict = strict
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
        self._reader = RecordReader(self.process.stdout, trace, keep_refusals=strict)
        self._tokens = itertools.count(1)
        self._timezone_chosen = False  # by set_timezone, or by the zone of loaded times
        self._zones_loaded = {}  # zone of loaded times (points.NAIVE for naive ones) -> what first had it
        self._charts = [Chart(self, chart_id) for chart_id in CHART_IDS]
        if wait_ready:
            try:
                self.wait_ready(ready_timeout)
            except BaseException:  # an interrupt while waiting must not leave the window behind
                self.terminate()
                raise

    # --- life of the process --------------------------------------------------------------
    def wait_ready(self, timeout: float = 30.0) -> None:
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
    def stderr_output(self) -> bytes:
        """What Lumora wrote to its standard error so far (with capture_stderr=True)."""
        return bytes(self._stderr)

    def end_input(self) -> None:
        """Writes what is queued and closes Lumora's input. The window stays open and usable."""
        self._writer.close()

    def wait(self, timeout: Optional[float] = None) -> int:
        """Waits until Lumora ends (the user closed the window); its exit status.

        Raises TimeoutError when it still runs after `timeout` seconds.
        """
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"Lumora still runs after {timeout} s") from None
        self._reader.wait_ended(5)
        return status

    def close(self, timeout: Optional[float] = None) -> int:
        """end_input(), then wait(timeout): the window closes when the user closes it."""
        self.end_input()
        return self.wait(timeout)

    def terminate(self, grace: float = 5.0) -> int:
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

    def __enter__(self) -> "Lumora":
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            self.terminate()
            return
        try:
            if self.strict:
                self._check_commands_at_exit()
            self.close()
        except BaseException:
            self.terminate()
            raise

    def _check_commands_at_exit(self):
        if self.process.poll() is None:
            try:
                self.wait_idle()
                return
            except LumoraError:  # the window was closed meanwhile: report what came
                pass
        self._raise_refusals()

    def _raise_refusals(self):
        """In strict mode, CommandError for the commands refused since the last check."""
        if self.strict:
            refusals = self._reader.take_refusals()
            if refusals:
                raise CommandError(refusals)

    # --- talking to the page -----------------------------------------------------------------
    def send(self, command: Mapping[str, Any]) -> None:
        """Writes one command (a dict with an "action") as it is."""
        if not isinstance(command, dict) or not isinstance(command.get("action"), str):
            raise TypeError("a command is a dict with a string 'action'")
        indicator = command.get("indicator")
        if indicator is not None and command["action"].endswith("_series") and command["action"].startswith("create_"):
            # The user may remove the indicator while commands to this series are on their way.
            self._reader.note_indicator_series(indicator, str(command.get("id")))
        self._writer.write(_COMPACT(command) + "\n")

    def send_raw(self, *parts: Union[str, bytes]) -> None:
        """Writes bytes or text exactly as given: lines you encoded yourself, line feeds
        included. Several parts go as one unit: no other thread's line comes between them."""
        self._writer.write(*parts)

    def _address(self):
        return {}

    def _send_command(self, command):
        self.send(command)

    def flush(self, timeout: Optional[float] = None) -> None:
        """Waits until every command written so far is in the pipe (not yet run by the page)."""
        self._writer.flush(timeout)

    def _answer(self, action, key, command, timeout, what):
        """Writes `command` and waits for its answer, the `action` record that names `key`."""
        answer = self._reader.expect(action, key)
        try:
            self._writer.write(_COMPACT(command) + "\n")
            try:
                return answer.result(timeout)
            except concurrent.futures.TimeoutError:
                raise TimeoutError(f"no {what} within {timeout} s") from None
        finally:
            self._reader.forget(action, key)

    @writes("echo", filled=("token",), timeout=None)
    def wait_idle(self, timeout: float = 60.0) -> None:
        """Returns once the page has run every command written before this call.

        Sends an `echo` command and waits for the page's answer. Raises TimeoutError
        after `timeout` seconds and LumoraError when Lumora ends first; in strict mode,
        CommandError when Lumora refused commands since the last check.
        """
        token = f"idle-{next(self._tokens)}"
        self._answer("echo", token, {"action": "echo", "token": token}, timeout, "echo from the page")
        self._raise_refusals()

    def _screenshot(self, chart_id, timeout):
        filename = f"{chart_id}-{next(self._tokens)}.png"
        command = {"action": "take_screenshot", "chartId": chart_id, "filename": filename}
        data = self._answer("screenshot", filename, command, timeout, f"screenshot of {chart_id}")
        self._raise_refusals()
        return data

    def _drawings(self, chart_id, timeout):
        command = {"action": "list_drawings", "chartId": chart_id}
        data = self._answer("drawings", chart_id, command, timeout, f"list of the drawings of {chart_id}")
        self._raise_refusals()
        return data

    def on(self, action: str, callback: Optional[Callable[[JSON], None]] = None):
        """Calls `callback(data)` for every record of `action` ("trade", "update_indicator", ...).

        Callbacks run on one thread of their own, in the order of the records; one that
        raises is logged and the others go on. Usable as a decorator: @app.on("trade").
        An action that Lumora never writes raises ValueError, naming those it does.
        """
        if action not in RECORD_ACTIONS:
            hint = "; log records go to the logging module, logger 'lumora'" if action == "log" else ""
            raise ValueError(f"Lumora writes no {action!r} records{hint}; it writes {', '.join(RECORD_ACTIONS)}")
        if callback is None:
            return lambda function: self.on(action, function)
        self._reader.add_callback(action, callback)
        return callback

    def off(self, action: str, callback: Callable[[JSON], None]) -> None:
        """Stops calling `callback` for `action`."""
        self._reader.remove_callback(action, callback)

    def records(self, *actions: str) -> RecordStream:
        """A RecordStream of the action records (only `actions`, when named) from now on."""
        return self._reader.open_stream(actions)

    def chart(self, chart: Union[int, str]) -> Chart:
        """The Chart 0 to 3, by number or by id ("chart-2")."""
        index = CHART_IDS.index(chart) if isinstance(chart, str) and chart in CHART_IDS else chart
        if not isinstance(index, int) or not 0 <= index < len(CHART_IDS):
            raise ValueError(f"there are charts 0 to 3 (or {', '.join(CHART_IDS)}), not {chart!r}")
        return self._charts[index]

    # --- the window as a whole ----------------------------------------------------------------
    @sends("set_layout")
    def layout(self, layout: str) -> None:
        """Shows one to four charts: "single", "2x1", "1x2", "1p2" or "2x2"; removes the loading overlay."""

    @sends("show_notification")
    def notify(self, message: str, type: str = "info", *, duration: Optional[float] = None,
               text_color: Optional[str] = None) -> None:
        """Shows a notification: type "success", "error", "warning" or "info"; duration in ms."""

    @sends("hide_loading")
    def hide_loading(self) -> None:
        """Removes the loading overlay."""

    @sends("set_tooltip")
    def set_tooltip(self, enabled: bool) -> None:
        """Switches the floating tooltip of every chart on or off."""

    @sends("set_timezone")
    def set_timezone(self, timezone: str) -> None:
        """The IANA time zone of every time label ("UTC", "Europe/Berlin", ...). Until it is
        set, the labels are in Asia/Kolkata, or in the zone of the first pandas times loaded
        with one."""
        self._timezone_chosen = True

    def _times_loaded(self, zone, what):
        """A load of `what` whose pandas times are in `zone` (see points.Encoded): the first
        named zone becomes the labels' zone unless set_timezone chose one; naive times beside
        times of another zone are drawn hours apart, which is said once."""
        if zone is None or zone in self._zones_loaded:
            return
        self._zones_loaded[zone] = what
        if zone != NAIVE and not self._timezone_chosen:
            self.set_timezone(zone)
            logger.info("time labels in %s, the zone of the times of %s (set_timezone chooses another)", zone, what)
        zoned = [z for z in self._zones_loaded if z not in (NAIVE, "UTC")]
        if NAIVE in self._zones_loaded and len(zoned) == 1 and zone in (NAIVE, zoned[0]):
            logger.warning("the times of %s are naive, which count as UTC, and those of %s are in %s: the same "
                           "wall-clock times are drawn hours apart; give them their zone (index.tz_localize(%r))",
                           self._zones_loaded[NAIVE], self._zones_loaded[zoned[0]], zoned[0], zoned[0])

    @sends("set_sync")
    def set_sync(self, enabled: bool) -> None:
        """Switches the synchronisation of time range and crosshair across charts on or off."""

    @sends("set_legend_visibility")
    def set_legend_visibility(self, visible: bool) -> None:
        """Shows or hides the legends of all charts."""

    @sends("remove_all_markers")
    def remove_all_markers(self) -> None:
        """Removes every marker of every series."""

    @sends("remove_all_boxes")
    def remove_all_boxes(self) -> None:
        """Removes every box of every chart."""

    @sends("remove_all_positions")
    def remove_all_positions(self) -> None:
        """Removes every position tool of every chart."""

    @sends("remove_all_line_tools")
    def remove_all_line_tools(self) -> None:
        """Removes every line tool of every chart."""

    @sends("remove_all_drawings")
    def remove_all_drawings(self) -> None:
        """Removes every drawing of the kinds the user draws, on every chart, the user's too."""

    # --- indicators -----------------------------------------------------------------------------
    @sends("register_indicator_metadata")
    def register_indicator(self, indicator: Id, *, params: Optional[Mapping[str, Any]] = None,
                           schema: Optional[Mapping[str, Any]] = None, owner_id: JSON = None,
                           ind_type: JSON = None) -> None:
        """Stores an indicator's parameters and the schema the settings dialog edits
        (register_indicator_metadata); owner_id and ind_type come back in update_indicator."""

    @sends("update_indicator")
    def update_indicator(self, indicator: Id, params: Mapping[str, Any]) -> None:
        """Stores new parameters of a registered indicator; the page echoes them as update_indicator."""

    @sends("open_indicator_settings")
    def open_indicator_settings(self, indicator: Id) -> None:
        """Opens the settings dialog of an indicator."""

    # --- trading panels ---------------------------------------------------------------------------
    @sends("set_trading_visibility")
    def set_trading_visibility(self, visible: bool) -> None:
        """Shows or hides the execution and positions panels together."""

    @sends("update_positions", positions="data")
    def update_positions(self, positions: Iterable[Mapping[str, Any]]) -> None:
        """Shows the open positions: dicts of side, qty, entry, price, tp, sl, pnl."""

    @sends("update_history", trades="data")
    def update_history(self, trades: Iterable[Mapping[str, Any]]) -> None:
        """Shows the closed trades: dicts of side, qty, entry, exit, pnl."""

    @sends("update_trend", rows="data")
    def update_trend(self, rows: Mapping[str, Any]) -> None:
        """Fills the trend panel: a dict of row name to value, such as {"M15": "up"}."""

    @sends("set_trend_info_visibility")
    def set_trend_info_visibility(self, visible: bool) -> None:
        """Shows or hides the trend panel."""
