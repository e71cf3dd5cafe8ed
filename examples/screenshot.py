#!/usr/bin/env python3
"""A chart saved as a PNG file, with or without a display: without one, Lumora runs on
a private X server (Xvfb) and nothing shows.

    PYTHONPATH=python python3 examples/screenshot.py chart.png [candles.csv]
"""
import sys
from pathlib import Path

import lumora


def read_candles(path):
    """The CSV's rows as candle dicts (the standard library is enough for this one)."""
    import csv
    from datetime import datetime, timezone

    with open(path, newline="") as rows:
        return [{"time": int(datetime.fromisoformat(row["time"]).replace(tzinfo=timezone.utc).timestamp()),
                 **{field: float(row[field]) for field in ("open", "high", "low", "close")}}
                for row in csv.DictReader(rows)]


def main(out, path):
    candles = read_candles(path)
    with lumora.display_if_needed() as display:
        app = lumora.Lumora(display=display, strict=True)
        try:
            app.chart(0).candlestick("price", name=Path(path).stem).set(candles)
            app.wait_idle()  # drawn before the picture is taken
            Path(out).write_bytes(app.chart(0).screenshot())
        finally:
            app.terminate()  # nobody may be there to close the window
    print(f"saved {out}", flush=True)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else Path(__file__).with_name("candles.csv"))
