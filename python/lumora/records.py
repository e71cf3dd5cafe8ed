"""Everything Lumora writes, read on a thread of its own and handed to whoever asked for it."""

import collections
import concurrent.futures
import json
import logging
import queue
import re
import threading
from typing import Optional

from .errors import LumoraError, Refusal

READY_LINE = b"__READY__"
LEVELS = {"ERROR": logging.ERROR, "WARN": logging.WARNING, "INFO": logging.INFO, "DEBUG": logging.DEBUG}
# Actions that answer one call of this library, and the data field that names the call.
ANSWER_FIELDS = {"echo": "token", "screenshot": "filename", "drawings": "chartId"}
# Log records that tell of a refused or failed command: the page's, and the host's
# refusals of lines as it reads them.
PAGE_TARGET = "lumora_page"
HOST_TARGET = "quorvel_lib"
HOST_REFUSAL = "input line "
REFUSAL_LEVELS = ("WARN", "ERROR")
# Script errors of the page also go to logging, under this logger, with this many lines of their stack.
PAGE_ERRORS = "lumora.page"
STACK_LINES = 5

logger = logging.getLogger("lumora")

Record = collections.namedtuple("Record", "action data line")
Record.__doc__ = "One action record: its `action`, its `data`, and the `line` as Lumora wrote it."

LogEntry = collections.namedtuple("LogEntry", "level target message")

_END = object()


_UNKNOWN_SERIES = re.compile(r'unknown series "(.*)"')


def _unknown_series(refusal):
    """The id of the series a refusal says does not exist, else None."""
    unknown = _UNKNOWN_SERIES.fullmatch(refusal.reason)
    return unknown[1] if unknown else None


class RecordReader:
    """Reads Lumora's standard output until it ends.

    The ready line sets `ready`. Log records go to Python's logging: logger "lumora."
    followed by the record's target, at the record's level, with the target also in the
    LogRecord's `target` attribute; with `keep_refusals`, those that tell of a refused or
    failed command are also kept for `take_refusals`, but for a command to a series of an
    indicator the page reported removed (see note_indicator_series). A script error of the page (js_error)
    is also logged, at ERROR under "lumora.page". An action record that answers a call waiting in
    `expect` goes to that call alone; every other one goes to the open streams and to the
    callbacks of its action. Callbacks run one at a time on a thread of their own, in
    the order of the records, so a slow or blocking callback never stops the reading.
    """

    def __init__(self, stream, trace=None, keep_refusals=False):
        self._stream = stream
        self._trace = trace
        self._keep_refusals = keep_refusals
        self._cond = threading.Condition()
        self.ready = False
        self.ended = False
        self.recent_logs = collections.deque(maxlen=8)
        self._refusals = []
        # Series of the indicators the page reported removed (the user's ×): a command to
        # one that was already on its way is no fault of the program that wrote it.
        self._indicator_series = {}  # indicator id -> ids of its series, as created
        self._removed_series = set()
        self._answers = {}  # (action, key) -> Future of the answer's data
        self._callbacks = {}   # action -> tuple of callables, replaced whole on change
        self._streams = ()
        self._calls = queue.SimpleQueue()
        threading.Thread(target=self._run_callbacks, name="lumora-callbacks", daemon=True).start()
        self._thread = threading.Thread(target=self._read, name="lumora-reader", daemon=True)
        self._thread.start()

    # --- what callers ask for -----------------------------------------------------------
    def wait_ready(self, timeout):
        """True once the ready line has come; False when the output ended or `timeout` passed."""
        with self._cond:
            self._cond.wait_for(lambda: self.ready or self.ended, timeout)
            return self.ready

    def wait_ended(self, timeout=None):
        self._thread.join(timeout)
        return not self._thread.is_alive()

    def expect(self, action, key):
        """A Future of the data of the next `action` record whose data names `key`; it fails
        with LumoraError when Lumora's output ends first."""
        answer = concurrent.futures.Future()
        with self._cond:
            if self.ended:
                answer.set_exception(_ended_before(action))
            else:
                self._answers[(action, key)] = answer
        return answer

    def take_refusals(self):
        """The refusals since the last call, oldest first."""
        with self._cond:
            refusals, self._refusals = self._refusals, []
        return refusals

    def note_indicator_series(self, indicator, series_id):
        with self._cond:
            self._indicator_series.setdefault(indicator, set()).add(series_id)

    def forget(self, action, key):
        with self._cond:
            self._answers.pop((action, key), None)

    def add_callback(self, action, callback):
        with self._cond:
            self._callbacks[action] = self._callbacks.get(action, ()) + (callback,)

    def remove_callback(self, action, callback):
        with self._cond:
            callbacks = list(self._callbacks.get(action, ()))
            if callback in callbacks:
                callbacks.remove(callback)
                self._callbacks[action] = tuple(callbacks)

    def open_stream(self, actions):
        stream = RecordStream(self, actions)
        with self._cond:
            if self.ended:
                stream.offer_end()
            else:
                self._streams += (stream,)
        return stream

    def close_stream(self, stream):
        with self._cond:
            self._streams = tuple(s for s in self._streams if s is not stream)

    # --- the reading thread ---------------------------------------------------------------
    def _read(self):
        try:
            for raw in self._stream:
                self._handle(raw[:-1] if raw.endswith(b"\n") else raw)
        except (OSError, ValueError) as error:  # the pipe was closed under the reader
            logger.debug("reading Lumora's output stopped: %s", error)
        finally:
            self._stream.close()
            with self._cond:
                self.ended = True
                answers, self._answers = list(self._answers.items()), {}
                streams = self._streams
                self._cond.notify_all()
            for (action, _), answer in answers:
                answer.set_exception(_ended_before(action))
            for stream in streams:
                stream.offer_end()
            self._calls.put(None)

    def _handle(self, line):
        if self._trace is not None:
            try:
                self._trace(line)
            except Exception:
                logger.exception("the trace callable raised; reading goes on")
        if line == READY_LINE:
            with self._cond:
                self.ready = True
                self._cond.notify_all()
            return
        try:
            record = json.loads(line)
        except ValueError:
            logger.warning("Lumora wrote a line that is not JSON: %r", line[:300])
            return
        action = record.get("action") if isinstance(record, dict) else None
        if not isinstance(action, str):
            logger.warning("Lumora wrote a record without an action: %r", line[:300])
            return
        if action == "log":
            self._log(record)
            return
        data = record.get("data")
        if action == "js_error":
            _log_page_error(data)
        if action == "remove_indicator" and isinstance(data, dict):
            with self._cond:
                self._removed_series |= self._indicator_series.pop(data.get("indicator"), set())
        if self._answered(action, data):
            return
        streams = self._streams
        if streams:
            text = line.decode("utf-8", "replace")
            for stream in streams:
                stream.offer(Record(action, data, text))
        if action in self._callbacks:
            self._calls.put((action, data))

    def _answered(self, action, data):
        field = ANSWER_FIELDS.get(action)
        if field is None or not isinstance(data, dict):
            return False
        key = data.get(field)
        if not isinstance(key, (str, int)):
            return False
        with self._cond:
            answer = self._answers.pop((action, key), None)
        if answer is None:
            return False
        answer.set_result(data)
        return True

    def _log(self, record):
        level_name, target, message = record.get("level"), record.get("target"), record.get("message")
        self.recent_logs.append(LogEntry(level_name, target, message))
        if self._keep_refusals and level_name in REFUSAL_LEVELS and isinstance(message, str) and (
                target == PAGE_TARGET or (target == HOST_TARGET and message.startswith(HOST_REFUSAL))):
            line = record.get("line")
            refusal = Refusal.from_record(level_name, line if isinstance(line, int) else None, message)
            with self._cond:
                if _unknown_series(refusal) not in self._removed_series:
                    self._refusals.append(refusal)
        level = LEVELS.get(level_name, logging.WARNING)
        name = f"lumora.{target}" if isinstance(target, str) and target else "lumora"
        log = logging.getLogger(name)
        if log.isEnabledFor(level):
            log.log(level, "%s", message, extra={"target": target})

    def _run_callbacks(self):
        while (call := self._calls.get()) is not None:
            action, data = call
            for callback in self._callbacks.get(action, ()):
                try:
                    callback(data)
                except Exception:
                    logger.exception("callback %r for %r raised; the next records are still handled",
                                     callback, action)


def _log_page_error(data):
    """A script error of the page at ERROR under lumora.page: whoever watches the log sees it
    even with no callback for js_error."""
    if not isinstance(data, dict):
        data = {"message": data}
    text = str(data.get("message", "a script error without a message"))
    line, col = data.get("line"), data.get("col")
    if line is not None:
        text += f" (line {line}" + (f", column {col})" if col is not None else ")")
    stack = data.get("stack")
    if isinstance(stack, str) and stack.strip():
        lines = stack.strip().splitlines()
        if len(lines) > STACK_LINES:
            lines[STACK_LINES:] = [f"... {len(lines) - STACK_LINES} more"]
        text += "".join(f"\n  {line}" for line in lines)
    logging.getLogger(PAGE_ERRORS).error("%s", text, extra={"target": "page"})


def _ended_before(action):
    return LumoraError(f"Lumora's output ended before the {action} answer")


class RecordStream:
    """The action records from the moment it was opened, for programs that prefer a loop.

    Iterate over it (the loop ends when Lumora's output ends), or call get() with a
    timeout. Close it, or use it as a context manager, when done: an open stream keeps
    every record that nobody takes from it.
    """

    def __init__(self, reader, actions):
        self._reader = reader
        self._actions = frozenset(actions)
        self._queue = queue.SimpleQueue()

    def offer(self, record):
        if not self._actions or record.action in self._actions:
            self._queue.put(record)

    def offer_end(self):
        self._queue.put(_END)

    def get(self, timeout: Optional[float] = None) -> Optional[Record]:
        """The next Record; None once Lumora's output has ended; TimeoutError after `timeout` s."""
        try:
            item = self._queue.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError(f"no record within {timeout} s") from None
        if item is _END:
            self._queue.put(_END)  # every later call sees the end too
            return None
        return item

    def __iter__(self) -> "RecordStream":
        return self

    def __next__(self) -> Record:
        record = self.get()
        if record is None:
            raise StopIteration
        return record

    def close(self) -> None:
        self._reader.close_stream(self)

    def __enter__(self) -> "RecordStream":
        return self

    def __exit__(self, *exc):
        self.close()
