"""Stands in for the Lumora executable in the library's tests: the same pipes, a scripted page.

Modes (first argument):
  page   log record, ready line, then answers `echo`, `take_screenshot` and `list_drawings` as the page
         does, writes the lines of a `say` command as they are, and reports every command
         but `echo` back as {"action": "received", "data": <command>}; ends at end of input
  die    two log records and a line on standard error, then exit status 3 before the
         ready line
  mute   one log record, then nothing until its input ends
  stall  as page, but reads its input only after SIGUSR1
"""
import base64
import json
import signal
import sys
import threading

PNG = b"\x89PNG\r\n\x1a\n fake image"
mode = sys.argv[1]


def emit(record):
    sys.stdout.write((record if isinstance(record, str) else json.dumps(record)) + "\n")
    sys.stdout.flush()


def log(level, message):
    emit({"action": "log", "level": level, "message": message, "target": "fake_lumora"})


log("DEBUG", "setup step done")
if mode == "die":
    log("ERROR", "cannot open display: :99")
    sys.stderr.write("panic: no display\n")
    sys.exit(3)
if mode == "mute":
    sys.stdin.read()
    sys.exit(0)
if mode == "stall":
    go = threading.Event()
    signal.signal(signal.SIGUSR1, lambda *_: go.set())
    emit("__READY__")
    go.wait()
else:
    emit("__READY__")

for line in sys.stdin.buffer:
    command = json.loads(line)
    action = command.get("action")
    if action == "echo":
        emit({"action": "echo", "data": {"token": command.get("token")}})
        continue
    if action == "take_screenshot":
        emit({"action": "screenshot", "data": {
            "base64": "data:image/png;base64," + base64.b64encode(PNG).decode(),
            "chartId": command.get("chartId", "chart-0"), "filename": command.get("filename")}})
    elif action == "list_drawings":
        emit({"action": "drawings", "data": {"chartId": command.get("chartId", "chart-0"), "drawings": []}})
    elif action == "say":
        for text in command["lines"]:
            emit(text)
    emit({"action": "received", "data": command})
