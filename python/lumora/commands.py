"""How the client's methods become commands, following the declaration.

A method that sends a command is its signature and its docstring, under `@sends(action)`;
its body runs after the command is written, and gives the method's result (a creation
returns its Series). Each argument goes into the field of the command that its parameter
names, as the
declaration (declaration.py, made from the page's commands.json) places and types it.
A parameter names the field whose snake_case name it has, at the command's top level
or one level down (`start_time` -> data.start_time, `line_width` -> options.lineWidth),
or the place given to `@sends`; a parameter that names no field fails the import, so
the client cannot drift from the declaration unseen. Arguments left at None are left
out. Values are converted by the field's type: times to UNIX seconds, the names of
codes to codes, the toolkit's options from snake_case keywords (checked against the
toolkit's option names). Methods whose bodies write the command themselves (fast paths,
answers) are marked with `@writes(action, ...)`, which records the same places.
"""

import functools
import inspect

from .declaration import COMMANDS, OPTION_SETS
from .options import snake, toolkit_options
from .points import to_seconds


class _Place:
    """Where one parameter's value goes, and how it is converted on the way."""

    def __init__(self, path, spec, convert=None):
        self.path = path  # field names from the command's top level; None: no field
        self.spec = spec
        self.convert = convert


def _fields_by_keyword(action):
    """keyword -> (path, spec) for every field of `action` and the members of its objects:
    each field under the snake_case form of every name it is read from."""
    top, below = {}, {}
    for name, spec in COMMANDS[action]["fields"].items():
        for source in spec.get("from", [name]):
            if "." not in source:
                top.setdefault(snake(source), ((name,), spec))
        for member, member_spec in spec.get("fields", {}).items():
            below.setdefault(snake(member), ((name, member), member_spec))
    return {**below, **top}


def _spec_at(action, path):
    spec = {"fields": COMMANDS[action]["fields"]}
    for name in path:
        spec = spec.get("fields", {}).get(name)
        if spec is None:
            return None
    return spec


def _places(action, function, given):
    """The place of every parameter of `function` (self left out)."""
    if action not in COMMANDS:
        raise TypeError(f"{function.__qualname__}: Lumora declares no command {action!r}")
    by_keyword = _fields_by_keyword(action)
    places = {}
    for parameter in list(inspect.signature(function).parameters.values())[1:]:
        place = given.get(parameter.name, ...)
        convert = None
        if callable(place):
            place, convert = ..., place
        elif isinstance(place, tuple):
            place, convert = place
        if place is None:  # not a field: a timeout, say
            places[parameter.name] = _Place(None, None)
            continue
        if place is ...:
            if parameter.name not in by_keyword:
                raise TypeError(f"{function.__qualname__}: {parameter.name} names no field of {action}")
            path, spec = by_keyword[parameter.name]
        else:
            path = tuple(place.split("."))
            spec = _spec_at(action, path)
            if spec is None:
                raise TypeError(f"{function.__qualname__}: {action} has no field {place}")
        places[parameter.name] = _Place(path, spec, convert)
    unknown = set(given) - set(places)
    if unknown:
        raise TypeError(f"{function.__qualname__} has no parameter {', '.join(sorted(unknown))}")
    return places


def _converted(value, spec, what):
    """A value as the field of `spec` takes it."""
    kind = spec.get("type")
    if "optionSet" in spec:
        return toolkit_options(value, frozenset(OPTION_SETS[spec["optionSet"]]), what)
    if kind == "time":
        return to_seconds(value)
    if kind == "boolean":
        return bool(value)
    if kind == "list" and not isinstance(value, list):
        return list(value)
    if kind == "object" and "fields" in spec and isinstance(value, (tuple, list)):
        # An object of declared members also comes as a tuple of them, in their order.
        return dict(zip(spec["fields"], value))
    if "names" in spec and isinstance(value, str):
        return spec["names"].get(value, value)
    return value


def _put(command, path, value):
    target = command
    for name in path[:-1]:
        target = target.setdefault(name, {})
    target[path[-1]] = value


def command_from(action, address, places, arguments):
    """The command `action` for `arguments` (parameter name -> value) at `address`, of
    which it takes the chart id and the fields that `action` declares."""
    fields = COMMANDS[action]["fields"]
    command = {"action": action, **{name: value for name, value in address.items()
                                    if name == "chartId" or name in fields}}
    for name, value in arguments.items():
        place = places[name]
        if place.path is None:
            continue
        if isinstance(value, dict) and place.spec.get("optionSet"):
            value = _converted(value, place.spec, f"{action} ({name})")
        elif value is None:
            continue
        elif place.convert is not None:
            value = place.convert(value)
        else:
            value = _converted(value, place.spec, action)
        _put(command, place.path, value)
    return command


def _mark(method, action, places, filled=()):
    method.action = action
    method.places = places  # parameter -> _Place: its field's path and spec
    method.filled = tuple(filled)  # fields the method fills in itself
    return method


def sends(action, **places):
    """The decorated method writes the command `action` from its arguments, then runs its
    body, whose result it returns. `places` maps a parameter to a field path ("data.from"), to a converter
    (the place found by name), to (path, converter), or to None for no field. A
    `**keywords` parameter gives a field that takes the toolkit's options."""
    def decorate(function):
        signature = inspect.signature(function)
        resolved = _places(action, function, places)

        @functools.wraps(function)
        def method(self, *args, **kwargs):
            bound = signature.bind(self, *args, **kwargs)
            bound.apply_defaults()
            arguments = dict(list(bound.arguments.items())[1:])
            self._send_command(command_from(action, self._address(), resolved, arguments))
            return function(self, *args, **kwargs)

        return _mark(method, action, resolved)

    return decorate


def writes(action, filled=(), **places):
    """Marks a method whose body writes the command `action` itself, with the places of
    its parameters (as for `sends`) and the fields it fills in itself."""
    def decorate(function):
        return _mark(function, action, _places(action, function, places), filled)

    return decorate
