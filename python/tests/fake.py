"""Starts the library against tests/fake_lumora.py instead of the real window."""
import os
import sys

import lumora

FAKE_LUMORA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_lumora.py")


def start(mode="page", **kwargs):
    return lumora.Lumora(sys.executable, args=[FAKE_LUMORA, mode], **kwargs)


def received(app, calls):
    """Runs `calls(app)` and returns the commands the fake received from them, in order."""
    with app.records("received") as stream:
        calls(app)
        app.wait_idle(10)
        commands = []
        while True:
            try:
                commands.append(stream.get(timeout=0).data)
            except TimeoutError:
                return commands
