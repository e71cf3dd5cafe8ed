// The checks of a command against the declaration, run by Node alone: they touch no page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import declaration from '../core/protocol/commands.json' with { type: 'json' };
import { CommandRefusal, LEFT_OUT, commandFields } from '../core/protocol/command-fields.js';

function outcome(command) {
  try {
    return commandFields(command);
  } catch (error) {
    if (error instanceof CommandRefusal) return { refused: error.message };
    throw error;
  }
}

test('the places a field is read from, its presence and its default resolve to the fields the handler reads', () => {
  const cases = [
    // The series id: the first of id, seriesId, series_id that is set, as text.
    [{ action: 'remove_series', id: '', seriesId: 0, series_id: 's1' }, { id: 's1' }],
    [{ action: 'remove_series', id: 7, seriesId: 's2' }, { id: '7' }],
    [{ action: 'remove_series' }, { id: undefined }],
    // A field read from its second place, and the default when neither is set.
    [{ action: 'set_layout', data: { type: '1p2' } }, { layout: '1p2' }],
    [{ action: 'set_layout', layout: '2x2', data: { type: '1p2' } }, { layout: '2x2' }],
    [{ action: 'set_layout', layout: '', data: 'x' }, { layout: 'single' }],
    // "set" takes 0 for missing, "present" does not.
    [{ action: 'show_notification', data: { message: 'm', duration: 0 } }, { data: { message: 'm', type: 'info', duration: 3000 } }],
    [{ action: 'configure_price_scale', data: { mode: 0, autoScale: false, scaleId: '' } },
      { data: { mode: 0, autoScale: false, scaleId: 'right', invertScale: false, scaleMargins: { top: 0.1, bottom: 0.1 } } }],
    // A missing object with a default is resolved like a given one.
    [{ action: 'set_legend_visibility' }, { data: { visible: false } }],
    [{ action: 'echo' }, { token: null }],
    // The naming fields: the command's own first, then those in `extra`; the indicator
    // record's the other way round.
    [{ action: 'create_line_series', options: {}, humanName: 'own', extra: { humanName: 'extra', indicator: 'rsi' } },
      { humanName: 'own', indicator: 'rsi', indicatorParams: {}, indicatorMetadata: {} }],
    [{ action: 'create_line_series', options: {}, indicatorParams: { n: 5 }, extra: { indicatorParams: { n: 20 } } },
      { indicatorParams: { n: 20 } }],
    [{ action: 'set_series_data', id: 's', extra: { indicator_type: 'RSI' } }, { indicatorTypeName: 'RSI', data: [] }],
    // A change fills in nothing and requires nothing.
    [{ action: 'update_position', id: 'p', data: { sl_price: 3 } }, { data: { sl_price: 3 } }],
    // The envelope: only a missing chartId means chart-0.
    [{ action: 'fit_content', chartId: null }, { action: 'fit_content', chartId: null }],
    [{ action: 'fit_content' }, { chartId: 'chart-0' }],
  ];
  for (const [command, expected] of cases) {
    const fields = outcome(command);
    for (const [name, value] of Object.entries(expected)) {
      assert.deepEqual(fields[name], value, `${JSON.stringify(command)}: ${name}`);
    }
  }
});

test('a command that does not match its declaration is refused naming the field and the fault', () => {
  const cases = [
    [{ action: 'set_visible_range', data: { from: 1 } }, 'data.to is required'],
    [{ action: 'set_visible_range' }, 'data is required'],
    [{ action: 'set_visible_range', data: { from: '2024-02-30', to: 2 } },
      'data.from must be UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}, got "2024-02-30"'],
    [{ action: 'set_series_data', id: 's', data: { 0: {} } }, 'data must be a list, got {"0":{}}'],
    [{ action: 'create_line_series', id: 's' }, 'options is required'],
    [{ action: 'add_marker', id: 's', data: { time: 1, position: 'above', shape: 'circle' } },
      'data.position must be one of "aboveBar", "belowBar", "inBar", got "above"'],
    [{ action: 'update_positions', data: [{ side: 'buy', entry: 1, price: 2, pnl: 0, tp: 'x' }] },
      'data[0].tp must be a number, got "x"'],
    [{ action: 'remove_marker', id: 's' }, 'marker_id is required'],
    [{ action: 'set_tooltip', data: { enabled: 1 } }, 'data.enabled must be true or false, got 1'],
    [{ action: 'set_layout', data: { type: 4 } }, 'data.type must be text, got 4'],
    [{ action: 'update_box', id: { a: 1 }, data: {} }, 'id must be text or a number, got {"a":1}'],
    [{ action: 'create_box', id: 'b', data: { text: 'x'.repeat(60), start_time: true } },
      'data.start_time must be UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}, got true'],
    // Numbers and styles a drawing cannot be painted with.
    [{ action: 'create_line_tool', id: 'l', data: { width: 1e6 } }, 'data.width must be at most 1000, got 1000000'],
    [{ action: 'update_box', id: 'b', data: { border_width: -1 } }, 'data.border_width must be at least 0, got -1'],
    [{ action: 'create_position', id: 'p', data: { entry_price: 1, tp_price: 2, sl_price: 0, quantity: -2 } },
      'data.quantity must be at least 0, got -2'],
    [{ action: 'update_box', id: 'b', data: { border_style: 'wavy' } }, 'data.border_style must be one of "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset", "none", "hidden", got "wavy"'],
    [{ action: 'update_trend', data: ['x'.repeat(50)] }, `data must be an object, got ["${'x'.repeat(38)}…`],
    [{ action: 'no_such_action' }, 'unknown command action'],
  ];
  for (const [command, refusal] of cases) {
    assert.deepEqual(outcome(command), { refused: refusal }, JSON.stringify(command));
  }
});

test('a list that keeps its good items leaves out the bad ones and names them, rather than being refused', () => {
  const fields = outcome({ action: 'add_markers_bulk', id: 's', data: [{ time: 1, position: 'inBar', shape: 'circle' }, { time: 2 }] });
  assert.deepEqual(fields.data, [{ time: 1, position: 'inBar', shape: 'circle' }]);
  assert.deepEqual(fields[LEFT_OUT], ['data[1].position is required']);
});

test('resolved objects are copies only where something was filled in; defaults are never shared', () => {
  const marker = { time: 1, position: 'inBar', shape: 'circle' };
  assert.equal(commandFields({ action: 'add_marker', data: marker }).data, marker, 'kept as sent');
  const first = commandFields({ action: 'update_trend' }).data;
  first.row = 1;
  assert.deepEqual(commandFields({ action: 'update_trend' }).data, {});
  const sent = { message: 'm' };
  commandFields({ action: 'show_notification', data: sent });
  assert.deepEqual(sent, { message: 'm' }, "the controller's object is not changed");
});

test('every example of the declaration is accepted, and names its own action', () => {
  for (const [action, entry] of Object.entries(declaration.commands)) {
    assert.equal(entry.example.action, action);
    assert.ok(entry.summary, `${action} has a summary`);
    assert.doesNotThrow(() => commandFields(entry.example), action);
  }
});

test('a declared member given as null counts as missing and is left out of what the page keeps', () => {
  assert.deepEqual(commandFields({ action: 'add_marker', data: { time: 1, position: 'inBar', shape: 'circle', text: null } }).data,
    { time: 1, position: 'inBar', shape: 'circle' });
  assert.deepEqual(commandFields({ action: 'update_marker', marker_id: 'm', data: { time: null, text: 'T' } }).data, { text: 'T' });
  const bulk = commandFields({ action: 'add_markers_bulk', data: [{ time: 1, position: 'inBar', shape: 'circle', size: null, other: null }] });
  assert.deepEqual(bulk.data, [{ time: 1, position: 'inBar', shape: 'circle', other: null }], 'undeclared members pass as sent');
  assert.deepEqual(commandFields({ action: 'set_series_data', data: null }).data, []);
});
