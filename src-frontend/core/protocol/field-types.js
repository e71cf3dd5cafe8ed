// What each type of the declaration (commands.json, "types") accepts, and how a value
// of it is handed to the handler. The declaration words the types for people.
import { timeInSeconds } from '../time-values.js';
import { LoadRows } from '../load-rows.js';

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);

// name -> { accepts(value), read(value) when the handler takes the value in another form }
export const FIELD_TYPES = {
  any: { accepts: () => true },
  string: { accepts: (value) => typeof value === 'string' },
  text: { accepts: (value) => typeof value === 'string' || isNumber(value) },
  number: { accepts: isNumber },
  integer: { accepts: Number.isInteger },
  boolean: { accepts: (value) => typeof value === 'boolean' },
  object: { accepts: isObject },
  // A long full load's points come as rows for the toolkit (load-rows.js).
  list: { accepts: (value) => Array.isArray(value) || value instanceof LoadRows },
  // Ids are text so that a number and its digits name one thing.
  id: { accepts: (value) => typeof value === 'string' || isNumber(value), read: String },
  time: { accepts: (value) => !Number.isNaN(timeInSeconds(value)) },
  colour: { accepts: (value) => typeof value === 'string' },
};
