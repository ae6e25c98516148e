// Pixel measures of read-back frames (RGBA, rows top down).
"use strict";

// The values of one channel inside areas of one layer count: pixels whose
// 5 x 5 neighbourhood holds their value alone, and only values that at least
// `least` such pixels show. Multisampled edges mix two counts, and where two
// squares' edges run side by side a band of rows two or three deep can share
// one mixed value, which a 3 x 3 neighbourhood took for an area (seen about
// once in twenty frames).
function interiorValues({ width, height, rgba }, channel, least = 20) {
  const r = 2;
  const counts = new Map();
  for (let y = r; y + r < height; ++y) {
    for (let x = r; x + r < width; ++x) {
      const v = rgba[(y * width + x) * 4 + channel];
      let alone = true;
      for (let dy = -r; dy <= r && alone; ++dy) {
        for (let dx = -r; dx <= r && alone; ++dx) {
          alone = rgba[((y + dy) * width + x + dx) * 4 + channel] === v;
        }
      }
      if (alone) counts.set(v, (counts.get(v) || 0) + 1);
    }
  }
  return [...counts].filter(([, n]) => n >= least).map(([v]) => v).sort((a, b) => a - b);
}

// The commonest red and blue of pixels whose green is one layer's (10).
function oneLayerColour({ rgba }) {
  const votes = new Map();
  let best = null;
  let bestCount = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i + 1] !== 10) continue;
    const key = `${rgba[i]},10,${rgba[i + 2]}`;
    const n = (votes.get(key) || 0) + 1;
    votes.set(key, n);
    if (n > bestCount) [best, bestCount] = [key, n];
  }
  return best;
}

// Pixels with red or blue.
function tinted({ rgba }) {
  let n = 0;
  for (let i = 0; i < rgba.length; i += 4) n += rgba[i] || rgba[i + 2] ? 1 : 0;
  return n;
}

// The mean green of the pixels whose distance from (cx, cy) lies in [r0, r1).
function meanGreen({ width, height, rgba }, cx, cy, r0, r1) {
  let sum = 0;
  let n = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const d = Math.hypot(x - cx, y - cy);
      if (d < r0 || d >= r1) continue;
      sum += rgba[(y * width + x) * 4 + 1];
      ++n;
    }
  }
  return n ? sum / n : 0;
}

module.exports = { interiorValues, oneLayerColour, tinted, meanGreen };
