"""Stands in for a running Lumora in the demo's tests: the client's charts write into a
list instead of a pipe, and each command comes back as the dict that would have been
read from the line."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "python"))

import lumora  # noqa: E402


class Recorder:
    """Takes what lumora.Chart and lumora.Series write: Lumora's send and send_raw."""

    def __init__(self):
        self.commands = []

    def send(self, command):
        self.commands.append(json.loads(json.dumps(command)))

    def send_raw(self, *parts):
        self.commands += [json.loads(line) for line in "".join(parts).splitlines()]

    def _times_loaded(self, zone, what):
        # Lumora follows the zone of zoned pandas times; the demo sends plain seconds.
        assert zone is None, f"{what}: times in {zone}"

    def chart(self, chart_id):
        return lumora.Chart(self, chart_id)

    def take(self):
        """The commands written since the last take."""
        commands, self.commands = self.commands, []
        return commands
