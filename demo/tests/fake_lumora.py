#!/usr/bin/env python3
"""Stands in for build/lumora in the controller's tests: same pipes, scripted page.

Writes a log record and the ready line, answers `echo` as the page does, records every
other command line it reads to $FAKE_LUMORA_RECORD and, in mode "indicators", plays the
user: once the
demo's set-up is in, it removes one indicator and re-parameterises another,
waits for the answer and a few live ticks, then exits as a closed window
would. In mode "idle" it only records until it is killed.
"""
import json
import os
import sys

mode = os.environ.get("FAKE_LUMORA_MODE", "idle")
record = open(os.environ["FAKE_LUMORA_RECORD"], "w")
with open(os.environ["FAKE_LUMORA_RECORD"] + ".pid", "w") as f:
    f.write(str(os.getpid()))


def emit(obj):
    sys.stdout.write((obj if isinstance(obj, str) else json.dumps(obj, separators=(",", ":"))) + "\n")
    sys.stdout.flush()


emit({"action": "log", "level": "DEBUG", "message": "setup step done", "target": "quorvel_lib"})
emit("__READY__")

phase = "setup"
ticks_after_answer = 0
for line in sys.stdin:
    cmd = json.loads(line)
    if cmd["action"] == "echo":  # the client waits for the page: answered, not recorded
        emit({"action": "echo", "data": {"token": cmd.get("token")}})
        continue
    record.write(line)
    record.flush()
    if mode != "indicators":
        continue
    if phase == "setup" and cmd["action"] == "set_sync":
        emit({"action": "remove_indicator", "data": {"indicator": "chart-2-rsi"}})
        emit({"action": "update_indicator", "data": {"ind_type": "SMA", "indicator": "chart-1-sma",
                                                     "owner_id": "chart-1", "params": {"length": 5}}})
        # A value the dialog cannot produce for this schema: clamped by the controller.
        emit({"action": "update_indicator", "data": {"ind_type": "RSI", "indicator": "chart-3-rsi",
                                                     "owner_id": "chart-3", "params": {"length": 999, "signal": None}}})
        phase = "waiting"
    elif phase == "waiting" and cmd["action"] == "set_series_data" and cmd["id"] == "chart-3-rsi-signal":
        record.write("--answered--\n")
        phase = "streaming"
    elif phase == "streaming" and cmd["action"] == "update_series_data" and cmd["id"] == "chart-0-price":
        ticks_after_answer += 1
        if ticks_after_answer == 8:
            break
record.close()
sys.exit(0)
