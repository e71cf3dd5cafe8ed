// A command's fields as its handler reads them, checked against the declaration: the
// places a value is read from and the defaults resolved here and nowhere else, and every
// refusal worded here.
import { asText } from '../as-text.js';
import { COMMANDS, DEFAULT_CHART_ID, TYPE_TEXT } from './declaration.js';

// A command that does not match its declaration. The message names the field and what
// is wrong with it; the dispatcher adds the action and the chart.
export class CommandRefusal extends Error {}

const isObject = (value) => typeof value === 'object' && value !== null;

// The chart a command addresses: only a missing chartId means the default one.
export function chartIdOf(command) {
  return isObject(command) && command.chartId !== undefined ? command.chartId : DEFAULT_CHART_ID;
}

export function actionOf(command) {
  return isObject(command) ? command.action : undefined;
}

// The declared command of an action, or undefined for anything else.
export function declaredCommand(action) {
  return typeof action === 'string' ? COMMANDS.get(action) : undefined;
}

// A value as a message shows it: JSON, cut short.
function shown(value) {
  let text;
  try {
    text = JSON.stringify(value);
  } catch {
    text = undefined;
  }
  text ??= asText(value);
  return text.length > 40 ? `${text.slice(0, 40)}…` : text;
}

// "present": anything but missing and null; "set": also not "", 0 or false.
function counts(value, presence) {
  if (value === undefined || value === null) return false;
  return presence !== 'set' || (value !== '' && value !== 0 && value !== false);
}

function valueAt(holder, path) {
  let value = holder;
  for (const key of path) {
    if (!isObject(value) || Array.isArray(value)) return undefined;
    value = value[key];
  }
  return value;
}

// Defaults are handed out as copies: handlers may keep them.
const fresh = (value) => (isObject(value) ? structuredClone(value) : value);

function checkedValue(value, spec, path) {
  if (!spec.accepts(value)) throw new CommandRefusal(`${path} must be ${TYPE_TEXT[spec.typeName]}, got ${shown(value)}`);
  if (spec.values && !spec.values.includes(value)) {
    throw new CommandRefusal(`${path} must be one of ${spec.values.map(shown).join(', ')}, got ${shown(value)}`);
  }
  if (spec.items) {
    const items = value.map((item, index) => checkedValue(item, spec.items, `${path}[${index}]`));
    return items.every((item, index) => item === value[index]) ? value : items;
  }
  if (spec.fields) return resolvedObject(value, spec, path);
  return spec.read ? spec.read(value) : value;
}

// The fields of one object level, each under its declared name.
function resolvedFields(holder, specs, prefix, partial) {
  const fields = {};
  for (const spec of specs) {
    let value;
    let path = prefix + spec.name;
    for (const source of spec.sources) {
      const candidate = valueAt(holder, source.path);
      if (counts(candidate, spec.presence)) {
        value = candidate;
        path = prefix + source.name;
        break;
      }
    }
    if (value !== undefined) {
      fields[spec.name] = checkedValue(value, spec, path);
    } else if (spec.required && !partial) {
      throw new CommandRefusal(`${prefix + spec.name} is required`);
    } else if (spec.hasDefault && !partial) {
      fields[spec.name] = checkedValue(fresh(spec.default), spec, path);
    }
  }
  return fields;
}

// An object with declared members: the object itself when nothing was filled in,
// converted or left out, else a copy with the resolved members. A declared member that
// is null counts as missing and is left out, so that it never reaches the toolkit, nor
// overwrites what an earlier command stored. Members it does not declare pass.
function resolvedObject(value, spec, path) {
  const members = resolvedFields(value, spec.fields, `${path}.`, spec.partial);
  const changed = spec.fields.some(({ name }) => value[name] !== members[name]
    && !(value[name] === undefined && !Object.hasOwn(members, name)));
  if (!changed) return value;
  const copy = { ...value, ...members };
  for (const { name } of spec.fields) {
    if (!Object.hasOwn(members, name)) delete copy[name];
  }
  return copy;
}

// The fields of a declared command, as its handler reads them: the declared ones under
// their names (read from the first place where they count, else their default), each
// checked, and `action` and `chartId`. Throws a CommandRefusal for a command that does
// not match its declaration.
export function commandFields(command) {
  const declared = declaredCommand(actionOf(command));
  if (!declared) throw new CommandRefusal('unknown command action');
  const fields = resolvedFields(command, declared.fields, '', false);
  fields.action = command.action;
  fields.chartId = chartIdOf(command);
  return fields;
}
