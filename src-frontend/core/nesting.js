// How deeply arrays and objects may nest in a command: the host's limit for the lines it
// reads (kMaxCommandDepth in src/json_nesting.hpp), applied here to commands that page
// code builds. The page hands some values back to the host (indicator parameters), whose
// calls may nest 128 levels with their envelope, and the script engine's own JSON writer
// overflows its stack some ten thousand levels down.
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
