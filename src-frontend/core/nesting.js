// How deeply arrays and objects may nest in a command. Commands need a handful of
// levels. The page hands some values back to the host (indicator parameters), whose
// calls may nest 128 levels with their envelope, and the script engine's own JSON
// writer overflows its stack some ten thousand levels down; so a deeper command is
// refused where it arrives.
export const MAX_COMMAND_DEPTH = 100;

// True when `value` nests arrays or objects more than `limit` levels deep. Walks with a
// list of its own rather than recursion: the value may be nested far deeper than the
// stack allows.
export function nestedDeeperThan(value, limit) {
  const nodes = [value];
  const depths = [1];
  while (nodes.length > 0) {
    const node = nodes.pop();
    const depth = depths.pop();
    if (typeof node !== 'object' || node === null) continue;
    if (depth > limit) return true;
    if (Array.isArray(node)) {
      for (let i = 0; i < node.length; i++) {
        if (typeof node[i] === 'object' && node[i] !== null) {
          nodes.push(node[i]);
          depths.push(depth + 1);
        }
      }
    } else {
      for (const key in node) {
        const child = node[key];
        if (typeof child === 'object' && child !== null) {
          nodes.push(child);
          depths.push(depth + 1);
        }
      }
    }
  }
  return false;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;

// nestedDeeperThan's answer for JSON text that parses, from its brackets outside
// strings: for a long list of points this costs a fifth of walking the parsed value
// (150 against 800 ms for a million candles), which is as dear as parsing it.
export function textNestedDeeperThan(text, limit) {
  // Each level takes an opening and a closing bracket.
  if (text.length < 2 * (limit + 1)) return false;
  let depth = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === QUOTE) {
      for (i++; i < text.length; i++) {
        const d = text.charCodeAt(i);
        if (d === BACKSLASH) i++;
        else if (d === QUOTE) break;
      }
    } else if (c === OPEN_BRACE || c === OPEN_BRACKET) {
      if (++depth > limit) return true;
    } else if (c === CLOSE_BRACE || c === CLOSE_BRACKET) {
      depth--;
    }
  }
  return false;
}
