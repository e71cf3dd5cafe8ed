"""Drive the Lumora chart window from Python.

    import lumora

    with lumora.Lumora() as app:
        btc = app.chart(0).candlestick("btc", name="BTC/USD", up_color="#26a69a")
        btc.set(candles)                  # dicts, tuples or a pandas DataFrame
        app.on("trade", print)            # the user pressed BUY or SELL
        btc.update(next_bar)
        app.wait_idle()                   # the page has run everything sent so far

Lumora's log records reach the logging module under the logger "lumora.<target>".
Without an X display, VirtualDisplay or display_if_needed() give a private Xvfb.
"""

import logging

# The project's version, which CMakeLists.txt and package.json carry too (a test keeps them
# equal); pyproject.toml reads it from here.
__version__ = "0.9.2"

from .app import Lumora
from .chart import Chart
from .display import VirtualDisplay, display_if_needed, has_display
from .errors import CommandError, LumoraError, Refusal
from .executable import find_executable
from .records import Record, RecordStream
from .series import Series

# A library logs only where its user asks it to.
logging.getLogger("lumora").addHandler(logging.NullHandler())

__all__ = ["Lumora", "Chart", "Series", "Record", "RecordStream", "LumoraError", "CommandError", "Refusal",
           "VirtualDisplay", "display_if_needed", "has_display", "find_executable"]
