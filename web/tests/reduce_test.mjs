// SPDX-License-Identifier: MIT
// The reduction of a long series to its pixel columns' extremes (web/reduce.js).
import assert from "node:assert/strict";
import { test } from "node:test";

import { reducedIndices } from "../reduce.js";

// The rows of each pixel column, as the reduction's contract defines the columns.
function columnsOf(x, columns) {
  const span = x[x.length - 1] - x[0];
  const groups = new Map();
  x.forEach((t, i) => {
    const c = Math.min(columns - 1, Math.floor(((t - x[0]) / span) * columns));
    if (!groups.has(c)) groups.set(c, []);
    groups.get(c).push(i);
  });
  return [...groups.values()];
}

test("a short series is kept whole", () => {
  const x = [0, 1, 2, 3, 4, 5, 6, 7];
  assert.deepEqual([...reducedIndices(x, [x], 2)], [0, 1, 2, 3, 4, 5, 6, 7]);
});

// A series whose extremes a reduction by stride would miss: one spike up and one down in
// every column, at rows a stride of 7 does not reach.
const n = 100000;
const x = Float64Array.from({ length: n }, (_, i) => i * 0.001);
const wave = Float64Array.from({ length: n }, (_, i) => Math.sin(i * 0.01));
const spikes = Float64Array.from({ length: n }, (_, i) => (i % 997 === 3 ? 50 : i % 991 === 5 ? -50 : 0));
const gaps = Float64Array.from({ length: n }, (_, i) => (i % 3 === 0 ? NaN : i % 5));

test("every pixel column keeps its first, last, least and greatest row of each series", () => {
  const columns = 400;
  const kept = reducedIndices(x, [wave, spikes, gaps], columns);
  const set = new Set(kept);
  assert.ok(kept.length < 8 * columns, `${kept.length} rows for ${columns} columns`);
  for (let k = 1; k < kept.length; ++k) assert.ok(kept[k] > kept[k - 1], "ascending, no repeat");
  for (const rows of columnsOf(x, columns)) {
    assert.ok(set.has(rows[0]) && set.has(rows[rows.length - 1]), "the column's ends");
    for (const y of [wave, spikes, gaps]) {
      const finite = rows.filter((i) => Number.isFinite(y[i])).map((i) => y[i]);
      const shown = rows.filter((i) => set.has(i) && Number.isFinite(y[i])).map((i) => y[i]);
      assert.equal(Math.max(...shown), Math.max(...finite));
      assert.equal(Math.min(...shown), Math.min(...finite));
    }
  }
});

test("the extremes of the whole series are drawn, and nothing between a column's values", () => {
  const kept = reducedIndices(x, [spikes], 100);
  const shown = [...kept].map((i) => spikes[i]);
  assert.equal(Math.max(...shown), 50);
  assert.equal(Math.min(...shown), -50);
});
