// A table body that builds only the rows its scrolling box shows, so that a list of
// 100,000 positions or trades takes as long to show as a list of thirty. Every row is
// as high as the box's --list-row-height says (the style sheet holds the rows to it);
// the rows above and below the built ones are stood in for by one empty row each, as
// high as they would be, so that the box scrolls over the whole list.

// Rows built beyond each edge of the box, so that a short scroll shows built rows.
const SPARE_ROWS = 10;
// While the box is hidden: the height it has at most.
const FALLBACK_BOX_PX = 240;

function spacer(columns, height) {
  const tr = document.createElement('tr');
  tr.className = 'row-spacer';
  tr.setAttribute('aria-hidden', 'true');
  const td = document.createElement('td');
  td.colSpan = columns;
  td.style.height = `${height}px`;
  tr.append(td);
  return tr;
}

export class VisibleRows {
  // `box`: the scrolling element the body's table sits in, at its top;
  // `makeRow(record)`: the row of one record.
  constructor(body, box, columns, makeRow) {
    this.body = body;
    this.box = box;
    this.columns = columns;
    this.makeRow = makeRow;
    this.records = [];
    this.rowHeight = parseFloat(getComputedStyle(box).getPropertyValue('--list-row-height'));
  }

  show(records) {
    this.records = records;
    this.render();
  }

  // The rows of the records in view (and a few beyond), built anew.
  render() {
    const rowHeight = this.rowHeight;
    const boxHeight = this.box.clientHeight || FALLBACK_BOX_PX;
    const total = this.records.length;
    const first = Math.min(total, Math.max(0, Math.floor(this.box.scrollTop / rowHeight) - SPARE_ROWS));
    const end = Math.min(total, first + Math.ceil(boxHeight / rowHeight) + 2 * SPARE_ROWS);
    const rows = this.records.slice(first, end).map((record) => this.makeRow(record));
    if (first > 0) rows.unshift(spacer(this.columns, first * rowHeight));
    if (end < total) rows.push(spacer(this.columns, (total - end) * rowHeight));
    this.body.replaceChildren(...rows);
  }
}
