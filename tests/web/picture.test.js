// What the canvas shows: a swarm that waits for the pointer, streams toward
// it in the colour its place gives, and blends its layers as on the desktop.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");
const px = require("./pixels.js");

test("the never-moved swarm stands still in pure green", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    const first = await web.readPixels(page);
    await web.frames(page, 20);
    const later = await web.readPixels(page);
    web.saveImage("never-moved", later);
    assert.ok(later.frame >= first.frame + 20, `frames ${first.frame} and ${later.frame}`);
    assert.ok(web.litPixels(first) > first.width * first.height * 0.5, "squares fill the canvas");
    assert.ok(web.sameRgb(first, later), "the squares moved with the pointer never reported");
    // Nothing reported is a pointer at (0, 0): no red, no blue.
    assert.strictEqual(px.tinted(later), 0, "pixels with red or blue");
  }));

// Antialiased, as the desktop's 4x multisampling is: a square's edge across
// a pixel covers part of it, which blends to a value between two layer
// counts. Without it every pixel would show a whole count of layers, one
// of the ladder's values.
test("the context is antialiased: squares' edges blend between layer counts", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    const attributes = await page.evaluate(() => document.getElementById("canvas").getContext("webgl").getContextAttributes());
    assert.strictEqual(attributes.antialias, true, "the context's antialias");
    const image = await web.readPixels(page);
    const ladder = new Set([0, 10, 20, 29, 38, 47, 55, 63, 71]);
    let between = 0;
    let few = 0;
    for (let i = 1; i < image.rgba.length; i += 4) {
      if (image.rgba[i] > 71) continue;
      ++few;
      if (!ladder.has(image.rgba[i])) ++between;
    }
    assert.ok(between > few * 0.01, `${between} of ${few} pixels of up to 8 layers between two counts`);
  }));

test("the swarm streams toward the pointer in the colour of its place", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    const [x, y] = [700, 300];
    await web.pointTo(page, x, y);
    await web.pointerReads(page, x, y);
    // Squares close in on the pointer: ten frames on, the ring round it is
    // brighter than the canvas on average.
    await web.frames(page, 10);
    const closing = await web.readPixels(page);
    web.saveImage("closing-in", closing);
    const ring = px.meanGreen(closing, x, y, 100, 200) / px.meanGreen(closing, x, y, 0, Infinity);
    assert.ok(ring > 1.25, `the ring at ${ring.toFixed(2)} of the mean`);
    // Squares within 100 px are sent away, and a square's half side is a
    // quarter of its distance: a dark disc round the pointer.
    await web.frames(page, 20);
    const after = await web.readPixels(page);
    web.saveImage("streamed", after);
    const disc = px.meanGreen(after, x, y, 0, 60) / px.meanGreen(after, x, y, 0, Infinity);
    assert.ok(disc < 0.25, `the disc at ${disc.toFixed(2)} of the mean`);
    // Red 255 * 300 / 768 = 99 and blue 255 * 700 / 1024 = 174, truncated;
    // one layer of alpha 10/255 over black gives round(c * 10 / 255).
    assert.strictEqual(px.oneLayerColour(after), "4,10,7");
  }));

test("layers of 10/255 blend to the 8-bit ladder, as on the desktop", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    await web.pointTo(page, 512, 384);
    await web.frames(page, 90);
    const image = await web.readPixels(page);
    web.saveImage("ladder", image);
    // Green is always full, so its channel climbs as white's does, one
    // layer at a time: v -> round(255 * 10 / 255) + round(v * 245 / 255).
    // Up to 8 layers the areas of one layer count show those values alone;
    // beyond, the steps are small enough for mixed edges to look alike.
    const ladder = [0];
    while (ladder.length < 9) ladder.push(10 + Math.round((ladder[ladder.length - 1] * 245) / 255));
    assert.deepStrictEqual(ladder, [0, 10, 20, 29, 38, 47, 55, 63, 71]);
    const seen = px.interiorValues(image, 1);
    assert.deepStrictEqual(seen.filter((v) => v < 75), ladder, `interior greens ${seen}`);
  }));
