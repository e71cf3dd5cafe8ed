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
  {
    // Every series' data change, added series and removed series recalculated the
    // price ranges of all series of the chart at once, so creating or clearing n series
    // cost O(n²): 2,000 line series took half a minute. The recalculation now runs once,
    // in a microtask after the task that made the changes; the charts paint after it,
    // so what they draw is the same.
    name: 'one price-range recalculation per task',
    replacements: [
      // A recalculation made at once meanwhile makes the pending one unnecessary.
      ['J_(){this.Pu.forEach((t=>t.Bo())),this.Bh()}',
        'J_(){this.lumoraRecalculating=!1,this.Pu.forEach((t=>t.Bo())),this.Bh()}'
        + 'lumoraRecalculateSoon(){this.lumoraRecalculating||(this.lumoraRecalculating=!0,'
        + 'queueMicrotask((()=>{this.lumoraRecalculating&&this.J_()})))}'],
      ['i.Et().R_(),i.J_()}', 'i.Et().R_(),i.lumoraRecalculateSoon()}'],
      ['t.an(n),this.So(s),this.el=null}', 't.an(n),this.tn.lumoraRecalculateSoon(),this.el=null}'],
      ['(s.Nl(),this.So(s)),this.el=null}', '(s.Nl(),this.tn.lumoraRecalculateSoon()),this.el=null}'],
    ],
  },
  {
    // Adding a series sorted all of the pane's series to find the highest stacking
    // order, and removing one sorted them to find its pane: O(n log n) each. The highest
    // order and the pane are found among the unsorted series instead.
    name: 'no sorting to add or find a series',
    replacements: [
      ['bo(){const t=this.Dt();', 'bo(){const t=this.sl;'],
      ['this.Pu.find((i=>i.Dt().includes(t)))', 'this.Pu.find((i=>i.sl.includes(t)))'],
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
