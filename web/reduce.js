// SPDX-License-Identifier: MIT
// A long series drawn in a few thousand points: the rows whose values are the least and
// the greatest of each pixel column, so that the drawn line covers every value it would
// cover drawn whole. The full doubles stay with the run, for the figures and the file.

// The indices to draw of rows at ascending times x, for the series ys (arrays as long
// as x; NaN, null and infinite values are not drawn and are skipped), over `columns`
// pixel columns between x[0] and x[x.length - 1]: in each column the first and last
// row and each series' least and greatest, in ascending order without repeats. Where
// there are no more rows than 4 per column, every index.
export function reducedIndices(x, ys, columns) {
  const n = x.length;
  if (n <= 4 * columns || n < 2) return Int32Array.from({ length: n }, (_, i) => i);
  const x0 = x[0];
  const span = x[n - 1] - x0;
  const keep = new Uint8Array(n);
  let start = 0;
  while (start < n) {
    // The rows of this pixel column: [start, end).
    const column = span > 0 ? Math.min(columns - 1, Math.floor(((x[start] - x0) / span) * columns)) : 0;
    let end = start + 1;
    while (end < n && (span > 0 ? Math.min(columns - 1, Math.floor(((x[end] - x0) / span) * columns)) : 0) === column) ++end;
    keep[start] = 1;
    keep[end - 1] = 1;
    for (const y of ys) {
      let low = -1, high = -1;
      for (let i = start; i < end; ++i) {
        const v = y[i];
        if (v === null || !Number.isFinite(v)) continue;
        if (low < 0 || v < y[low]) low = i;
        if (high < 0 || v > y[high]) high = i;
      }
      if (low >= 0) keep[low] = 1;
      if (high >= 0) keep[high] = 1;
    }
    start = end;
  }
  let count = 0;
  for (let i = 0; i < n; ++i) count += keep[i];
  const out = new Int32Array(count);
  for (let i = 0, k = 0; i < n; ++i) if (keep[i]) out[k++] = i;
  return out;
}

// The values of a series at the indices, as an array uPlot draws (null for a gap).
export function pick(values, indices) {
  const out = new Array(indices.length);
  for (let k = 0; k < indices.length; ++k) {
    const v = values[indices[k]];
    out[k] = v === null || !Number.isFinite(v) ? null : v;
  }
  return out;
}
