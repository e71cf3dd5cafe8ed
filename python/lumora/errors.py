"""The library's own errors."""

import re
from typing import NamedTuple, Optional

# The page words every report about a command as "<action> on <chart id>: <reason>"; the
# host refuses a line as it reads it with "input line <n> refused: <reason>".
_PAGE_WORDING = re.compile(r"(\S+) on (\S+): (.*)", re.DOTALL)
_HOST_WORDING = re.compile(r"input line (\d+) refused: (.*)", re.DOTALL)


class LumoraError(RuntimeError):
    """Lumora failed to start, ended, or stopped reading its input."""


class Refusal(NamedTuple):
    """One command that Lumora refused, dropped or failed to run, as its log record tells:
    the `level` ("WARN": refused or dropped, "ERROR": failed while running), the number
    of the command's input `line` (None for a record that names none), and the `message`,
    whose `action`, `chart_id` and `reason` are taken apart when it has the page's form."""

    level: str
    line: Optional[int]
    message: str
    action: Optional[str]
    chart_id: Optional[str]
    reason: str

    @classmethod
    def from_record(cls, level, line, message):
        page = _PAGE_WORDING.fullmatch(message)
        if page:
            return cls(level, line, message, page[1], page[2], page[3])
        host = _HOST_WORDING.fullmatch(message)
        if host:
            return cls(level, int(host[1]), message, None, None, host[2])
        return cls(level, line, message, None, None, message)

    def __str__(self):
        return self.message if self.line is None or self.message.startswith("input line ") \
            else f"input line {self.line}: {self.message}"


class CommandError(Exception):
    """Lumora refused, dropped or failed commands that this program wrote (strict mode).

    Raised at the next call that waits for Lumora (wait_idle(), screenshot(), leaving the
    `with` block). `refusals` holds every Refusal since the last such call, oldest first;
    `action`, `line` and `reason` are the first one's.
    """

    def __init__(self, refusals):
        self.refusals = list(refusals)
        first = self.refusals[0]
        self.action, self.line, self.reason = first.action, first.line, first.reason
        more = len(self.refusals) - 1
        super().__init__(str(first) + (f" (and {more} more refused)" if more else ""))
