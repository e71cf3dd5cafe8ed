"""The one writer of Lumora's standard input."""

import os
import threading

from .errors import LumoraError

# Text waiting for the pipe beyond this many characters makes writers wait: a page that
# falls behind then slows the controller down instead of filling its memory.
BUFFER_LIMIT = 4 << 20
# Text goes into the pipe encoded a slice at a time: a fresh bytes copy of a whole 70 MB
# line costs more in page faults than the encoding itself.
WRITE_SLICE = 1 << 20
# A batch of up to this many slices is joined and encoded whole.
JOINED_SLICES = 4


class LineWriter:
    """Appends whole command lines to one buffer that a thread of its own empties into the pipe.

    Callers only format and append, so a stream of small commands costs no system call
    each; the thread writes whatever has gathered in one go. When the pipe is full the
    thread blocks in its write and, once the buffer holds BUFFER_LIMIT characters,
    callers block in `write` too: lines are never dropped and never reordered.
    """

    def __init__(self, pipe):
        self._pipe = pipe
        self._limit = BUFFER_LIMIT
        lock = threading.Lock()
        self._has_work = threading.Condition(lock)  # the thread waits here for lines
        self._progress = threading.Condition(lock)  # writers wait here for room, flush for an empty buffer
        self._idle = False    # the thread is waiting for lines
        self._chunks = []     # str or bytes, in the order written
        self._pending = 0     # characters appended and not yet through the pipe
        self._closing = False
        self._error = None
        self._thread = threading.Thread(target=self._run, name="lumora-writer", daemon=True)
        self._thread.start()

    def write(self, *chunks):
        """Queues `chunks` (str or bytes that together hold whole lines) as one unit, so a
        long line can be given in pieces without joining them first; blocks while the
        buffer is full."""
        size = sum(map(len, chunks))
        with self._progress:
            while self._pending > self._limit and self._error is None and not self._closing:
                self._progress.wait()
            self._check_open()
            self._chunks.extend(chunks)
            self._pending += size
            if self._idle:  # only then: a notification costs more than the append
                self._idle = False
                self._has_work.notify()

    def flush(self, timeout=None):
        """Waits until everything written so far has gone into the pipe."""
        with self._progress:
            if not self._progress.wait_for(lambda: self._pending == 0 or self._error is not None, timeout):
                raise TimeoutError(f"Lumora did not take its input within {timeout} s")
            self._check_open()

    def close(self):
        """Writes what is queued, then closes the pipe: Lumora sees the end of its input."""
        with self._progress:
            self._closing = True
            self._has_work.notify()
            self._progress.notify_all()
        self._thread.join()
        try:
            self._pipe.close()
        except OSError:
            pass  # Lumora has gone; there is nothing left to tell it

    def _check_open(self):
        if self._error is not None:
            raise LumoraError(f"Lumora no longer reads its input ({self._error})") from self._error
        if self._closing:
            raise LumoraError("Lumora's input is closed")

    def _run(self):
        fd = self._pipe.fileno()
        while True:
            with self._has_work:
                while not self._chunks and not self._closing:
                    self._idle = True
                    self._has_work.wait()
                self._idle = False
                if not self._chunks:
                    return
                batch, self._chunks = self._chunks, []
            size = sum(map(len, batch))
            try:
                for data in _encoded(batch, size):
                    _write_all(fd, data)
            except OSError as error:
                with self._progress:
                    self._error = error
                    self._chunks, self._pending = [], 0
                    self._progress.notify_all()
                return
            with self._progress:
                self._pending -= size
                self._progress.notify_all()


def _encoded(batch, size):
    """The batch as bytes in pieces of about WRITE_SLICE: small chunks joined, long ones sliced."""
    if size <= JOINED_SLICES * WRITE_SLICE:
        # A stream of small commands: one join, without a step of Python per chunk (that
        # loop took the interpreter from the callers for longer than their own formatting).
        try:
            yield "".join(batch).encode()
            return
        except TypeError:  # bytes among the chunks
            pass
    small, size = [], 0
    for chunk in batch:
        if isinstance(chunk, str) and len(chunk) <= WRITE_SLICE:
            small.append(chunk)
            size += len(chunk)
            if size >= WRITE_SLICE:
                yield "".join(small).encode()
                small, size = [], 0
            continue
        if small:
            yield "".join(small).encode()
            small, size = [], 0
        if isinstance(chunk, str):
            # Slices of a str hold whole characters, so each encodes on its own.
            for start in range(0, len(chunk), WRITE_SLICE):
                yield chunk[start:start + WRITE_SLICE].encode()
        else:
            yield chunk
    if small:
        yield "".join(small).encode()


def _write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]
