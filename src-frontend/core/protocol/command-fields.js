// A command's fields as its handler reads them, checked against the declaration: the
// places a value is read from and the defaults resolved here and nowhere else, and every
// refusal worded here.
import { asText } from '../as-text.js';
import { COMMANDS, DEFAULT_CHART_ID, TYPE_TEXT } from './declaration.js';
import { unusableOption } from './option-values.js';

// A command that does not match its declaration. The message names the field and what
// is wrong with it; the dispatcher adds the action and the chart.
export class CommandRefusal extends Error {}

// Under this key, the checked fields of a command hold what its lists that keep their
// good items left out: the text of each refusal, with the item's place.
export const LEFT_OUT = Symbol('left out');

// What the command being checked left out so far.
let leftOut = [];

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
  if (path.length === 1) return holder[path[0]];
  let value = holder;
  for (const key of path) {
    if (!isObject(value) || Array.isArray(value)) return undefined;
    value = value[key];
  }
  return value;
}

// Defaults are handed out as copies: handlers may keep them.
const fresh = (value) => (isObject(value) ? structuredClone(value) : value);

// What is wrong with a field, on its way up to the command: each level it passes names
// its place in `path`, so that the path is built only for a refusal.
class FieldFault {
  constructor(problem, key) {
    this.problem = problem;
    this.path = [key];
  }

  within(key) {
    this.path.unshift(key);
    return this;
  }

  get text() {
    const path = this.path.map((key, n) => (typeof key === 'number' ? `[${key}]` : n === 0 ? key : `.${key}`)).join('');
    return `${path} ${this.problem}`;
  }
}

// The fault of an option value that the toolkit would choke on, placed under `key`.
function optionFault({ path, rule, value }, key) {
  const fault = new FieldFault(`must be ${rule.text}, got ${shown(value)}`, path.at(-1));
  for (const outer of path.slice(0, -1).reverse()) fault.within(outer);
  return fault.within(key);
}

// The declared members speak first, in their own words; then the toolkit's rules.
function checkedValue(value, spec, key) {
  const checked = declaredValue(value, spec, key);
  if (spec.toolkitOptions) {
    const unusable = unusableOption(checked);
    if (unusable) throw optionFault(unusable, key);
  }
  return checked;
}

function declaredValue(value, spec, key) {
  if (!spec.accepts(value)) throw new FieldFault(`must be ${TYPE_TEXT[spec.typeName]}, got ${shown(value)}`, key);
  if (spec.values && !spec.values.includes(value)) {
    throw new FieldFault(`must be one of ${spec.values.map(shown).join(', ')}, got ${shown(value)}`, key);
  }
  if (spec.min !== null && value < spec.min) throw new FieldFault(`must be at least ${spec.min}, got ${shown(value)}`, key);
  if (spec.max !== null && value > spec.max) throw new FieldFault(`must be at most ${spec.max}, got ${shown(value)}`, key);
  if (spec.items) return spec.keepsGoodItems ? goodItems(value, spec.items, key) : within(key, checkedItems, value, spec.items);
  if (spec.fields) return within(key, resolvedObject, value, spec);
  return spec.read ? spec.read(value) : value;
}

// `check(value, spec)`, with a fault in it placed under `key`.
function within(key, check, value, spec) {
  try {
    return check(value, spec);
  } catch (fault) {
    throw fault instanceof FieldFault ? fault.within(key) : fault;
  }
}

// A list whose items are checked: the list itself, or a copy where an item was resolved
// to another value.
function checkedItems(value, spec) {
  let items = value;
  for (let index = 0; index < value.length; index++) {
    const item = checkedValue(value[index], spec, index);
    if (item !== value[index]) {
      if (items === value) items = value.slice();
      items[index] = item;
    }
  }
  return items;
}

// A list of the items that pass: one that cannot be used is left out, not the list.
function goodItems(value, spec, key) {
  const items = [];
  for (let index = 0; index < value.length; index++) {
    try {
      items.push(checkedValue(value[index], spec, index));
    } catch (fault) {
      if (!(fault instanceof FieldFault)) throw fault;
      leftOut.push(fault.within(key).text);
    }
  }
  return items;
}

// The fields of one object level, each under its declared name.
function resolvedFields(holder, specs, partial) {
  const fields = {};
  for (const spec of specs) {
    let value;
    let source;
    for (source of spec.sources) {
      value = valueAt(holder, source.path);
      if (counts(value, spec.presence)) break;
      value = undefined;
    }
    if (value !== undefined) {
      fields[spec.name] = checkedValue(value, spec, source.name);
    } else if (spec.required && !partial) {
      throw new FieldFault('is required', spec.name);
    } else if (spec.hasDefault && !partial) {
      fields[spec.name] = checkedValue(fresh(spec.default), spec, spec.name);
    }
  }
  return fields;
}

// An object with declared members: the object itself when nothing was filled in,
// converted or left out, else a copy with the resolved members. A declared member that
// does not count (null, and "" or 0 for some) is missing and left out, so that it never
// reaches the toolkit, nor overwrites what an earlier command stored. Members it does
// not declare pass. Objects come by the thousand (markers), so nothing is made for one
// that stays as it is.
function resolvedObject(value, spec) {
  if (!spec.membersByName) return resolvedCopy(value, spec);
  let copy = null;
  for (const member of spec.fields) {
    const { name } = member;
    const given = value[name];
    let resolved;
    if (counts(given, member.presence)) {
      resolved = checkedValue(given, member, name);
    } else if (member.required && !spec.partial) {
      throw new FieldFault('is required', name);
    } else if (member.hasDefault && !spec.partial) {
      resolved = checkedValue(fresh(member.default), member, name);
    } else if (given === undefined) {
      continue;
    }
    if (resolved === given) continue;
    copy ??= { ...value };
    if (resolved === undefined) delete copy[name];
    else copy[name] = resolved;
  }
  return copy ?? value;
}

// As resolvedObject, for members read from other places too.
function resolvedCopy(value, spec) {
  const members = resolvedFields(value, spec.fields, spec.partial);
  let copy = null;
  for (const { name } of spec.fields) {
    const given = value[name];
    const resolved = members[name];
    if (given === resolved || (given === undefined && !Object.hasOwn(members, name))) continue;
    copy ??= { ...value };
    if (Object.hasOwn(members, name)) copy[name] = resolved;
    else delete copy[name];
  }
  return copy ?? value;
}

// The fields of a declared command, as its handler reads them: the declared ones under
// their names (read from the first place where they count, else their default), each
// checked, and `action` and `chartId`. Throws a CommandRefusal for a command that does
// not match its declaration.
export function commandFields(command) {
  const declared = declaredCommand(actionOf(command));
  if (!declared) throw new CommandRefusal('unknown command action');
  let fields;
  leftOut = [];
  try {
    fields = resolvedFields(command, declared.fields, false);
  } catch (fault) {
    throw fault instanceof FieldFault ? new CommandRefusal(fault.text) : fault;
  }
  if (leftOut.length > 0) fields[LEFT_OUT] = leftOut;
  fields.action = command.action;
  fields.chartId = chartIdOf(command);
  return fields;
}
