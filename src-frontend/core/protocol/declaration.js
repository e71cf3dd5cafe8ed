// The declaration of every controller command (commands.json), read once into the form
// the checks walk: field groups taken in, option sets expanded, source paths split.
import declaration from './commands.json' with { type: 'json' };
import { FIELD_TYPES } from './field-types.js';

const SPEC_KEYS = new Set([
  'type', 'required', 'from', 'presence', 'default', 'defaultText', 'values', 'min', 'max', 'names', 'fields',
  'groups', 'partial', 'items', 'keepsGoodItems', 'optionSet', 'toolkitOptions', 'description',
]);

function optionSet(name, within = []) {
  const names = declaration.optionSets[name];
  if (!names || within.includes(name)) throw new Error(`commands.json: no option set "${name}"`);
  const expanded = names.flatMap((entry) => (entry.startsWith('...') ? optionSet(entry.slice(3), [...within, name]) : [entry]));
  return [...new Set(expanded)];
}

// The declared fields of an object: its groups' fields, then its own.
function fieldSpecs(owner, where) {
  const merged = {};
  for (const group of owner.groups ?? []) {
    if (!declaration.fieldGroups[group]) throw new Error(`commands.json: ${where} names no field group "${group}"`);
    Object.assign(merged, declaration.fieldGroups[group]);
  }
  Object.assign(merged, owner.fields);
  return Object.entries(merged).map(([name, spec]) => fieldSpec(name, spec, `${where}.${name}`));
}

function fieldSpec(name, spec, where) {
  for (const key of Object.keys(spec)) {
    if (!SPEC_KEYS.has(key)) throw new Error(`commands.json: ${where} has an unknown key "${key}"`);
  }
  const type = FIELD_TYPES[spec.type];
  if (!type || !declaration.types[spec.type]) throw new Error(`commands.json: ${where} has no known type`);
  const hasFields = spec.fields !== undefined || spec.groups !== undefined;
  const sources = spec.from ?? [name];
  if (!sources.includes(name)) throw new Error(`commands.json: ${where} is not read from its own name`);
  const fields = hasFields ? fieldSpecs(spec, where) : null;
  return {
    name,
    typeName: spec.type,
    accepts: type.accepts,
    read: type.read,
    required: spec.required === true,
    presence: spec.presence ?? 'present',
    // Where the value is read, in order; paths lead from the object that holds the field.
    sources: sources.map((source) => ({ name: source, path: source.split('.') })),
    hasDefault: Object.hasOwn(spec, 'default'),
    default: spec.default,
    values: spec.values ?? null,
    // Bounds of a number, each included.
    min: spec.min ?? null,
    max: spec.max ?? null,
    fields,
    // Every member read from its own name only: the object is resolved in one pass.
    membersByName: fields !== null && fields.every((member) => member.sources.length === 1),
    partial: spec.partial === true,
    items: spec.items ? fieldSpec('', spec.items, `${where}[]`) : null,
    keepsGoodItems: spec.keepsGoodItems === true,
    optionSet: spec.optionSet ? optionSet(spec.optionSet) : null,
    // An object that reaches the toolkit as its options: its values are checked too.
    toolkitOptions: spec.optionSet !== undefined || spec.toolkitOptions === true,
  };
}

// The fields of a command that name something that must exist, in the order they are
// checked: [{ field, kind }].
function targetSpecs(entry, fields, action) {
  return Object.entries(entry.targets ?? {}).map(([field, kind]) => {
    if (!fields.some((spec) => spec.name === field)) throw new Error(`commands.json: ${action} targets no field "${field}"`);
    return { field, kind };
  });
}

// action -> { action, runsWithoutChart, fields: [field spec], targets: [{ field, kind }] }
export const COMMANDS = new Map(Object.entries(declaration.commands).map(([action, entry]) => {
  const fields = fieldSpecs(entry, action);
  return [action, {
    action,
    runsWithoutChart: entry.runsWithoutChart === true,
    fields,
    targets: targetSpecs(entry, fields, action),
  }];
}));

// Every kind of thing that a command's targets name.
export const TARGET_KINDS = [...new Set([...COMMANDS.values()].flatMap((command) => command.targets.map(({ kind }) => kind)))];

export const DEFAULT_CHART_ID = declaration.envelope.chartId.default;

// How the declaration words each type: "must be <this>".
export const TYPE_TEXT = declaration.types;
