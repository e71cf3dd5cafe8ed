#!/usr/bin/env python3
"""Makes what follows from the declaration of the commands (src-frontend/core/protocol/
commands.json): the Python client's copy of it (python/lumora/declaration.json, the
declaration without its words) and the reference for controller authors
(docs/commands.md).

    tools/generate_protocol.py           write both
    tools/generate_protocol.py --check   exit 1, naming the files, when either is out of date
"""

import argparse
import importlib
import inspect
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
DECLARATION = ROOT / "src-frontend" / "core" / "protocol" / "commands.json"
CLIENT_DECLARATION = ROOT / "python" / "lumora" / "declaration.json"
REFERENCE = ROOT / "docs" / "commands.md"


# What the client reads of a field; the words are the reference's.
CLIENT_KEYS = ("type", "required", "from", "default", "values", "names", "partial", "optionSet", "groups")


def _for_client(spec):
    out = {key: spec[key] for key in CLIENT_KEYS if key in spec}
    if "fields" in spec:
        out["fields"] = {name: _for_client(member) for name, member in spec["fields"].items()}
    if "items" in spec:
        out["items"] = _for_client(spec["items"])
    return out


def client_declaration_text(declaration):
    client = {
        "fieldGroups": {name: {field: _for_client(spec) for field, spec in fields.items()}
                        for name, fields in declaration["fieldGroups"].items()},
        "optionSets": declaration["optionSets"],
        "commands": {action: _for_client(entry) for action, entry in declaration["commands"].items()},
        "records": record_actions(declaration),
    }
    return json.dumps(client, indent=1, ensure_ascii=False) + "\n"


def record_actions(declaration):
    """Every action of the records Lumora writes: the answers of commands and the records
    of its own."""
    answers = {entry["answer"]["action"] for entry in declaration["commands"].values() if "answer" in entry}
    return sorted(answers | set(declaration["records"]))


def _client():
    """The client of this checkout, imported with the copy of the declaration as it is now."""
    sys.path.insert(0, str(ROOT / "python"))
    return importlib.import_module("lumora")


# --- the reference ---------------------------------------------------------------------

def _shown(value):
    return json.dumps(value, ensure_ascii=False)


def _field_rows(fields, prefix, option_sets):
    for name, spec in fields.items():
        path = prefix + name
        default = _shown(spec["default"]) if "default" in spec else f"*{spec['defaultText']}*" if "defaultText" in spec else ""
        notes = [spec.get("description", "")]
        sources = [source for source in spec.get("from", [name]) if source != name]
        if sources:
            order = ", then ".join(f"`{prefix}{source}`" for source in spec["from"])
            notes.append(f"read from {order}")
        if spec.get("presence") == "set":
            notes.append('"", 0 and false count as missing')
        if "values" in spec:
            notes.append("one of " + ", ".join(f"`{_shown(value)}`" for value in spec["values"]))
        if "min" in spec:
            notes.append(f"at least {_shown(spec['min'])}")
        if "max" in spec:
            notes.append(f"at most {_shown(spec['max'])}")
        if "names" in spec:
            notes.append("in Python also " + ", ".join(f'"{word}"' for word in spec["names"]))
        if "optionSet" in spec:
            notes.append(f"option names: [{spec['optionSet']}](#option-sets)")
        if spec.get("partial"):
            notes.append("only the fields to change")
        note = "; ".join(text for text in notes if text)
        required = "yes" if spec.get("required") else ""
        yield f"| `{path}` | {spec['type']} | {required} | {default} | {note} |"
        if "fields" in spec:
            yield from _field_rows(spec["fields"], f"{path}.", option_sets)
        if "items" in spec and "fields" in spec["items"]:
            yield from _field_rows(spec["items"]["fields"], f"{path}[].", option_sets)


def _python_calls(lumora):
    """action -> how the client sends it, such as `chart.set_visible_range(start, end)`."""
    calls = {}
    for owner, receiver in ((lumora.Lumora, "app"), (lumora.Chart, "chart"), (lumora.Series, "series")):
        for name, member in vars(owner).items():
            action = getattr(member, "action", None)
            if action is None:
                continue
            parameters = list(inspect.signature(member).parameters.values())[1:]
            shown = ", ".join(
                f"**{p.name}" if p.kind is p.VAR_KEYWORD else p.name if p.default is p.empty else f"{p.name}=…"
                for p in parameters)
            calls[action] = f"{receiver}.{name}({shown})"
    return calls


def reference_text(declaration):
    lumora = _client()
    protocol = {**lumora.declaration.expanded(declaration), "types": declaration["types"],
                "envelope": declaration["envelope"]}
    calls = _python_calls(lumora)
    lines = [
        "# Commands",
        "",
        "Made from `src-frontend/core/protocol/commands.json` by `tools/generate_protocol.py`: do not edit.",
        "",
        "A controller writes one command per line to Lumora's standard input: a JSON object whose",
        "`action` names the command. The page checks each command against its declaration before",
        "it runs it. A command that does not match (a required field missing, a value of the wrong",
        "type or outside its values) is refused and does nothing; so is an unknown action, and a",
        "command for a chart id that is none of the four. Each refusal comes back as one log record",
        "of the page's, WARN when the page refused or dropped the command and ERROR when it failed",
        "while running, with the number of the command's input line (counted from 1 over every line",
        "Lumora read) and a message that names the action, the chart and the reason:",
        "",
        "```json",
        '{"action":"log","level":"WARN","line":7,"message":"set_visible_range on chart-0: data.to is required","target":"lumora_page"}',
        "```",
        "",
        "Rules that hold for every field:",
        "",
        "- A field given as null counts as missing: its default applies, and in an object the page",
        "  keeps (a marker, a drawing's fields) it is left out, so it changes nothing.",
        '- Some fields also count "", 0 and false as missing (said below); a field with more than one',
        "  place to be read from takes the first place where it counts.",
        "- Fields that a command does not declare are ignored, except inside the toolkit's options,",
        "  which reach the toolkit as they are.",
        "- Ids are compared as text: 7 and \"7\" name the same series, drawing or indicator.",
        "- A Default in JSON is filled in when the field is missing; one in italics says what the",
        "  page does without it.",
        "",
        "Every command also takes these fields:",
        "",
        "| Field | Type | Required | Default | Description |",
        "|---|---|---|---|---|",
        *_field_rows(protocol["envelope"], "", protocol["option_sets"]),
        "",
        "Types:",
        "",
        "| Type | Values |",
        "|---|---|",
        *(f"| {name} | {text} |" for name, text in protocol["types"].items()),
        "",
        "## Index",
        "",
        *(f"- [`{action}`](#{action}): {command['summary']}" for action, command in protocol["commands"].items()),
        "",
    ]
    for action, command in protocol["commands"].items():
        lines += [f"## {action}", "", command["summary"]]
        if command.get("runsWithoutChart"):
            lines += ["", "It runs whatever its chart id; it does not wait for a chart."]
        if command["fields"]:
            lines += ["", "| Field | Type | Required | Default | Description |", "|---|---|---|---|---|",
                      *_field_rows(command["fields"], "", protocol["option_sets"])]
        else:
            lines += ["", "No fields of its own."]
        if "targets" in command:
            named = " or ".join(f"`{field}` names no {kind}" for field, kind in command["targets"].items())
            lines += ["", f"When {named}, it does nothing and a WARN record says so."]
        if "answer" in command:
            answer = command["answer"]
            lines += ["", f"Answer: the record `{{\"action\":\"{answer['action']}\",\"data\":...}}`, "
                          f"whose data is {answer['data']}."]
        lines += ["", "```json", json.dumps(command["example"], separators=(",", ":"), ensure_ascii=False), "```"]
        if action in calls:
            lines += ["", f"Python: `{calls[action]}`"]
        lines.append("")
    lines += ["## Records", "",
              "Besides log records and the answers above, Lumora writes these records when the user or the",
              "page acts, as `{\"action\":...,\"data\":...}`. In Python, `app.on(action, callback)` receives",
              "their data (it refuses an action Lumora never writes), `app.records()` the records.", "",
              "| Action | When | Data |", "|---|---|---|",
              *(f"| `{action}` | {record['summary']} | {record['data']} |"
                for action, record in declaration["records"].items()),
              ""]
    lines += ["## Option sets", "",
              "The toolkit's options that the Python client accepts, by kind, as snake_case keywords.", ""]
    for name, options in protocol["option_sets"].items():
        lines += [f"- {name}: " + ", ".join(f"`{option}`" for option in options)]
    lines.append("")
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only report files that are out of date")
    args = parser.parse_args(argv)
    declaration = json.loads(DECLARATION.read_text(encoding="utf-8"))
    client = client_declaration_text(declaration)
    if args.check:
        stale = [] if CLIENT_DECLARATION.read_text(encoding="utf-8") == client else [CLIENT_DECLARATION]
        if not stale and REFERENCE.read_text(encoding="utf-8") != reference_text(declaration):
            stale.append(REFERENCE)
        for path in stale:
            print(f"{path.relative_to(ROOT)} is out of date: run tools/generate_protocol.py", file=sys.stderr)
        return 1 if stale else 0
    CLIENT_DECLARATION.write_text(client, encoding="utf-8")
    # The reference shows the client's calls: it is made with the copy just written.
    REFERENCE.parent.mkdir(exist_ok=True)
    REFERENCE.write_text(reference_text(declaration), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
