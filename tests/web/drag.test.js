// A mouse drag that starts on the canvas keeps reporting the pointer when it
// goes far outside it, unclipped: positions below zero and beyond the
// drawing area's size, as on the desktop.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

// Page positions the drag passes through (the canvas spans 8 to 1032 by 8
// to 776 of the 1100 x 850 viewport), and the pointer each gives in
// drawing-area pixels.
const path = [
  { to: [1095, 845], at: [1087, 837] },
  { to: [1, 1], at: [-7, -7] },
  { to: [1099, 2], at: [1091, -6] },
  { to: [3, 849], at: [-5, 841] },
];

test("a drag from the canvas far past its edges keeps delivering the pointer", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    await web.pointTo(page, 500, 400);
    await page.mouse.down();
    for (const { to, at } of path) {
      await page.mouse.move(to[0], to[1], { steps: 4 });
      assert.ok(await web.pointerReads(page, at[0], at[1]));
    }
    await page.mouse.up();
  }));
