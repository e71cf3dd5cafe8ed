// The modal dialog in which the user edits one indicator's parameters. Its fields come
// from the parameter schema in key order; Save hands the numbers to updateIndicator,
// and the controller answers with the recomputed series. Nothing but Save and Cancel
// closes it.
import { indicatorsMetadata } from '../core/registries.js';
import { updateIndicator } from './indicator-updates.js';

// The dialog that is open (or was last open): its indicator and its fields in order.
let shown = null; // { indicatorId, fields: [{ key, type, input, group }] }

function field(key, spec, value) {
  const group = document.createElement('div');
  group.className = 'param-group';
  const label = document.createElement('label');
  label.textContent = key;
  const input = document.createElement('input');
  input.type = 'number';
  // A value the number field cannot hold (text) leaves it empty.
  if (value !== undefined && value !== null) input.value = String(value);
  for (const limit of ['min', 'max', 'step']) {
    if (spec[limit] !== undefined && spec[limit] !== null) input[limit] = String(spec[limit]);
  }
  input.dataset.key = key;
  input.dataset.type = spec.type ?? '';
  group.append(label, input);
  return { group, input };
}

// "int" fields take their leading digits; any other type reads as a decimal number.
// An empty field is not-a-number, which reaches the controller as null.
function readField({ type, input }) {
  return type === 'int' ? parseInt(input.value, 10) : parseFloat(input.value);
}

function save() {
  if (!shown) return;
  const params = Object.fromEntries(shown.fields.map((entry) => [entry.key, readField(entry)]));
  updateIndicator(shown.indicatorId, params);
  closeModal();
}

export function showIndicatorSettings(indicatorId) {
  const record = indicatorsMetadata[indicatorId];
  const schema = record?.metadata;
  // No schema, no dialog; an empty schema opens one without fields.
  if (!schema || typeof schema !== 'object') return;
  const overlay = document.getElementById('modal-overlay');
  const body = document.getElementById('modal-body');
  const saveButton = document.getElementById('modal-save-btn');
  if (!overlay || !body || !saveButton) return;

  const title = document.getElementById('modal-indicator-name');
  if (title) title.textContent = `${indicatorId} Settings`;
  const params = record.params ?? {};
  const fields = Object.entries(schema).map(([key, spec]) => {
    const specObject = spec && typeof spec === 'object' ? spec : {};
    const current = Object.hasOwn(params, key) ? params[key] : undefined;
    const { group, input } = field(key, specObject, current !== undefined ? current : specObject.default);
    return { key, type: specObject.type, input, group };
  });
  body.replaceChildren(...fields.map((entry) => entry.group));
  shown = { indicatorId, fields };
  // The same listener object each time: the button keeps one.
  saveButton.addEventListener('click', save);
  overlay.classList.add('active');
}

export function closeModal() {
  document.getElementById('modal-overlay')?.classList.remove('active');
}
