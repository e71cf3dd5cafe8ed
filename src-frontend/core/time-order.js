// Full loads in ascending time, one point a time. Data APIs often deliver bars newest
// first and overlapping downloads repeat bars; the toolkit refuses both outright, which
// left the chart empty.
import { timeInSeconds } from './time-values.js';

function secondsOf(point) {
  const time = point?.time;
  return typeof time === 'number' ? time : timeInSeconds(time);
}

// `points` in ascending time with the last of each repeated time, and how many points
// came earlier than the one before them (one late bar at the front counts once) and how
// many were merged away. A load in order, the usual case, costs one pass
// and is returned as it is. A load with a point whose time is unreadable is returned as
// it is too, for the toolkit to refuse by name.
export function inTimeOrder(points) {
  let previous = -Infinity;
  let index = 0;
  for (; index < points.length; index++) {
    const seconds = secondsOf(points[index]);
    if (!(seconds > previous)) break;
    previous = seconds;
  }
  if (index === points.length) return { points, moved: 0, merged: 0 };
  const keyed = points.map((point) => ({ point, seconds: secondsOf(point) }));
  if (keyed.some((entry) => Number.isNaN(entry.seconds) || entry.seconds === null)) return { points, moved: 0, merged: 0 };
  let moved = 0;
  for (let k = 1; k < keyed.length; k++) if (keyed[k].seconds < keyed[k - 1].seconds) moved++;
  keyed.sort((a, b) => a.seconds - b.seconds); // stable: repeated times keep their order
  const ordered = [];
  for (let k = 0; k < keyed.length; k++) {
    if (keyed[k + 1]?.seconds !== keyed[k].seconds) ordered.push(keyed[k].point);
  }
  return { points: ordered, moved, merged: points.length - ordered.length };
}

// What inTimeOrder did, in the words the Python client uses too; '' when nothing.
export function repairText({ points, moved, merged }) {
  const count = points.length + merged;
  const done = [];
  if (moved) done.push(`${moved} of ${count} points out of time order were sorted`);
  if (merged) done.push(`${merged} with a repeated time were merged, keeping the last of each`);
  return done.join(', ');
}
