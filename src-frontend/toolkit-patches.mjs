// Performance fixes applied to the chart toolkit's production bundle as it is copied
// into dist/. The toolkit is pinned to one exact version in package.json; each fix
// names the exact text it replaces and the build fails when that text is not found
// exactly once, so a version change cannot silently skip or misapply one.
export const TOOLKIT_PATCHES = [
  {
    // A series' plot list rebuilt the array of its bar indices on every data change,
    // so each streamed point cost O(bars): 2.2 ms per update at 100,000 bars. The
    // array is only read when whitespace indices are ignored; it is now built on that
    // first read after a change. Bar indices only move through a later data change,
    // which drops the array again, so the lazily built array holds the same values.
    name: 'lazy plot-list indices',
    replacements: [
      ['this.Ir=t,this.Ar=t.map((t=>t.Re))}', 'this.Ir=t,this.Ar=null}'],
      ['jr(){return this.Ar}', 'jr(){return this.Ar??=this.Ir.map((t=>t.Re))}'],
    ],
  },
];

function occurrences(text, part) {
  let count = 0;
  for (let at = text.indexOf(part); at !== -1; at = text.indexOf(part, at + part.length)) count++;
  return count;
}

export function patchToolkit(source, patches = TOOLKIT_PATCHES) {
  let text = source;
  for (const { name, replacements } of patches) {
    for (const [before, after] of replacements) {
      const found = occurrences(text, before);
      if (found !== 1) {
        throw new Error(`toolkit patch "${name}": expected the text ${JSON.stringify(before)} once, found it ${found} times`);
      }
      text = text.replace(before, () => after);
    }
  }
  return text;
}
