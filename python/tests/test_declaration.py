"""The client against the declaration of the commands (src-frontend/core/protocol/commands.json):
one method per command, a parameter for every field, and each example written as declared."""
import datetime
import inspect
import json
import subprocess
import sys
import unittest
from pathlib import Path

import lumora
from lumora.declaration import COMMANDS
from lumora.options import snake

from . import fake

ROOT = Path(__file__).resolve().parents[2]
DECLARATION = json.loads((ROOT / "src-frontend" / "core" / "protocol" / "commands.json").read_text())
UTC = datetime.timezone.utc
T0 = 1704447000
RECEIVERS = (lumora.Lumora, lumora.Chart, lumora.Series)
_MISSING = object()


def command_methods():
    """action -> [(class, method name, method)] of every method that writes a command."""
    methods = {}
    for owner in RECEIVERS:
        for name, member in vars(owner).items():
            if hasattr(member, "action"):
                methods.setdefault(member.action, []).append((owner, name, member))
    return methods


def value_at(command, path):
    for name in path:
        if not isinstance(command, dict) or name not in command:
            return _MISSING
        command = command[name]
    return command


def covered(path, spec, paths):
    """Whether the field at `path` gets its value from some parameter: its own, one that
    gives the object around it, or one for each of its members."""
    if any(path[:len(given)] == given for given in paths):
        return True
    members = spec.get("fields")
    return bool(members) and all(covered(path + (name,), member, paths) for name, member in members.items())


class DeclarationTest(unittest.TestCase):
    def test_the_files_made_from_the_declaration_are_up_to_date(self):
        check = subprocess.run([sys.executable, str(ROOT / "tools" / "generate_protocol.py"), "--check"],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stderr)

    def test_every_command_has_one_method_and_every_field_a_parameter(self):
        methods = command_methods()
        self.assertEqual(sorted(methods), sorted(DECLARATION["commands"]))
        for action, found in methods.items():
            with self.subTest(action=action):
                self.assertEqual(len(found), 1, f"{action} is written by {[name for _, name, _ in found]}")
                owner, _, method = found[0]
                paths = {place.path for place in method.places.values() if place.path}
                paths |= {tuple(field.split(".")) for field in method.filled}
                if owner is lumora.Series:
                    paths.add(("id",))  # the series' own id
                fields = COMMANDS[action]["fields"]
                missing = [name for name, spec in fields.items() if not covered((name,), spec, paths)]
                self.assertEqual(missing, [], f"{action}: fields without a parameter")
                parameters = inspect.signature(method).parameters
                for name, place in method.places.items():
                    spec = fields.get(place.path[0]) if place.path else None
                    if spec and len(place.path) == 1 and spec.get("required"):
                        self.assertIsNot(parameters[name].default, None, f"{action}: {name} is required")


class ExamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = fake.start()
        # The time axis chosen beforehand: the examples' loads of minute bars would ask for
        # times of day on it with a command of their own.
        for chart in range(4):
            cls.app.chart(chart).configure(time_scale={"time_visible": True})
        cls.app.wait_idle(10)

    @classmethod
    def tearDownClass(cls):
        cls.app.terminate()

    def receiver(self, owner, example):
        if owner is lumora.Lumora:
            return self.app
        chart = self.app.chart(example.get("chartId", "chart-0"))
        return chart if owner is lumora.Chart else chart.series(example.get("id", "any"))

    def call_for(self, owner, name, method, example):
        """A call of the method that should write the example, made from its fields."""
        arguments, keywords = {}, {}
        parameters = inspect.signature(method).parameters
        for parameter, place in method.places.items():
            value = value_at(example, place.path) if place.path else _MISSING
            if value is _MISSING:
                continue
            if parameters[parameter].kind is inspect.Parameter.VAR_KEYWORD:
                keywords.update({snake(key): item for key, item in value.items()})
            else:
                arguments[parameter] = value
        receiver = self.receiver(owner, example)
        return lambda: getattr(receiver, name)(**arguments, **keywords)

    def test_each_example_of_the_declaration_is_written_by_its_method(self):
        calls, examples = [], []
        for action, [(owner, name, method)] in command_methods().items():
            if method.filled:  # answers: written with a token of their own (see test_process)
                continue
            example = DECLARATION["commands"][action]["example"]
            calls.append(self.call_for(owner, name, method, example))
            examples.append(example)
        self.assertEqual(fake.received(self.app, lambda app: [call() for call in calls]), examples)

    def test_values_are_converted_by_the_type_of_their_field(self):
        chart, series = self.app.chart(1), self.app.chart(1).series("s")
        moment = datetime.datetime(2024, 1, 5, 9, 30, tzinfo=UTC)
        cases = [
            (lambda: chart.set_visible_range(moment, datetime.date(2024, 1, 6)),
             {"action": "set_visible_range", "chartId": "chart-1", "data": {"from": T0, "to": 1704499200}}),
            (lambda: chart.set_crosshair_mode("magnet"),
             {"action": "set_crosshair_mode", "chartId": "chart-1", "data": {"mode": 1}}),
            (lambda: chart.configure_price_scale(mode="logarithmic", scale_margins=(0.8, 0)),
             {"action": "configure_price_scale", "chartId": "chart-1",
              "data": {"scaleId": "right", "mode": 1, "scaleMargins": {"top": 0.8, "bottom": 0}}}),
            (lambda: chart.candlestick("c", up_color="#0f0", price_format={"min_move": 0.5}, border_visible=False),
             {"action": "create_candlestick_series", "chartId": "chart-1", "id": "c",
              "options": {"upColor": "#0f0", "priceFormat": {"minMove": 0.5}, "borderVisible": False}}),
            (lambda: chart.histogram("h"), {"action": "create_histogram_series", "chartId": "chart-1", "id": "h",
                                            "options": {}}),
            (lambda: series.add_marker(moment, id="m", text=None),
             {"action": "add_marker", "chartId": "chart-1", "id": "s",
              "data": {"time": T0, "position": "aboveBar", "shape": "circle", "color": "#2196F3", "id": "m"}}),
            (lambda: series.set_markers(({"time": moment, "position": "inBar", "shape": "circle"},)),
             {"action": "add_markers_bulk", "chartId": "chart-1", "id": "s",
              "data": [{"time": T0, "position": "inBar", "shape": "circle"}]}),
            (lambda: series.price_line("p", 1.5, line_style="dotted"),
             {"action": "create_price_line", "chartId": "chart-1", "id": "s", "line_id": "p",
              "options": {"price": 1.5, "lineStyle": 1}}),
            (lambda: series.set([(T0, 2)], indicator="rsi", human_name="RSI"),
             {"action": "set_series_data", "chartId": "chart-1", "id": "s", "indicator": "rsi", "humanName": "RSI",
              "data": [{"time": T0, "value": 2}]}),
            (lambda: series.update((moment, 3)),
             {"action": "update_series_data", "chartId": "chart-1", "id": "s", "data": {"time": T0, "value": 3}}),
            (lambda: self.app.set_legend_visibility(0),
             {"action": "set_legend_visibility", "data": {"visible": False}}),
            (lambda: self.app.update_history(trade for trade in [{"side": "buy", "pnl": 1}]),
             {"action": "update_history", "data": [{"side": "buy", "pnl": 1}]}),
        ]
        got = fake.received(self.app, lambda app: [call() for call, _ in cases])
        self.assertEqual(got, [command for _, command in cases])

    def test_unknown_keywords_are_refused_before_anything_is_written(self):
        chart = self.app.chart(0)
        refused = [
            lambda: chart.candlestick("c", up_colour="#fff"),       # misspelt toolkit option
            lambda: chart.line("l", up_color="#fff"),               # an option of another series kind
            lambda: chart.series("c", "line").apply_options(wick_visible=True),
            lambda: chart.series("c").apply_options(nonsense=1),
            lambda: chart.configure(time_axis={}),
            lambda: chart.box("b", start_time=1, top_price=1, bottom_price=0, colour="red"),
            lambda: chart.series("c").add_marker(1, label="x"),
            lambda: chart.series("c").price_line("p", 1, width=2),
            lambda: self.app.notify("x", colour="red"),
            lambda: chart.watermark("x", size=3),
        ]
        for call in refused:
            with self.subTest(call=call), self.assertRaises(TypeError):
                call()
        self.assertEqual(fake.received(self.app, lambda app: None), [])

    def test_bad_addresses_and_values_are_refused(self):
        with self.assertRaises(ValueError):
            self.app.chart(4)
        with self.assertRaises(ValueError):
            self.app.chart(0).series("s", "bar")
        with self.assertRaises(TypeError):
            self.app.send({"no": "action"})
        with self.assertRaises(ValueError):
            self.app.send({"action": "x", "value": float("nan")})  # not JSON; the page would refuse the line
        self.assertEqual(fake.received(self.app, lambda app: None), [])


class SendsTest(unittest.TestCase):
    def test_a_parameter_that_names_no_field_fails_where_the_method_is_made(self):
        from lumora.commands import sends
        with self.assertRaisesRegex(TypeError, "colour names no field of set_watermark"):
            sends("set_watermark")(lambda self, text, colour=None: None)
        with self.assertRaisesRegex(TypeError, "declares no command 'set_colour'"):
            sends("set_colour")(lambda self: None)


if __name__ == "__main__":
    unittest.main()
