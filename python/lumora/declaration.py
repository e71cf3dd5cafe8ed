"""The commands Lumora takes and the records it writes, as the page declares them (src-frontend/core/protocol/
commands.json), read from the copy made for the client by tools/generate_protocol.py
(declaration.json, beside this file: the declaration without its words)."""

import json
from importlib import resources


def expanded(declaration):
    """The declaration with field groups taken into the fields that name them and option
    sets spelled out: {"commands": action -> {"fields": ...}, "option_sets": name -> names}.
    Other members of commands and fields (the words, in the page's declaration) stay."""
    groups = declaration["fieldGroups"]

    def fields_of(owner):
        merged = {}
        for group in owner.get("groups", ()):
            merged.update(groups[group])
        merged.update(owner.get("fields", {}))
        return {name: field(spec) for name, spec in merged.items()}

    def field(spec):
        out = {key: value for key, value in spec.items() if key not in ("groups", "fields", "items")}
        if "fields" in spec or "groups" in spec:
            out["fields"] = fields_of(spec)
        if "items" in spec:
            out["items"] = field(spec["items"])
        return out

    def option_set(name):
        names = []
        for entry in declaration["optionSets"][name]:
            names += option_set(entry[3:]) if entry.startswith("...") else [entry]
        return list(dict.fromkeys(names))

    commands = {}
    for action, entry in declaration["commands"].items():
        commands[action] = {key: value for key, value in entry.items() if key not in ("groups", "fields")}
        commands[action]["fields"] = fields_of(entry)
    return {"commands": commands, "option_sets": {name: option_set(name) for name in declaration["optionSets"]}}


_TEXT = json.loads(resources.files(__package__).joinpath("declaration.json").read_text("utf-8"))
_DECLARATION = expanded(_TEXT)
COMMANDS = _DECLARATION["commands"]
OPTION_SETS = _DECLARATION["option_sets"]
# The actions of the records Lumora writes: answers to commands, and what the user or the page did.
RECORD_ACTIONS = tuple(_TEXT["records"])
