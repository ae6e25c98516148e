// An ordinary run writes nothing to the page's console: loading, the
// pointer moving, pressing and dragging, the wheel, keys, a resize and
// Escape. (Chromium's own standard error is the browser's, not the page's.)
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

test("an ordinary run leaves the console silent", () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    await web.pointTo(page, 300, 200);
    await web.frames(page, 10);
    await page.mouse.down();
    await web.pointTo(page, 1060, 820);
    await page.mouse.up();
    await web.pointTo(page, 500, 300);
    await page.mouse.wheel({ deltaY: 100 });
    await page.keyboard.press("a");
    await page.keyboard.press("ArrowLeft");
    await page.evaluate(() => { document.getElementById("frame").style.width = "700px"; });
    await web.until(page, () => swarm.width() === 700, null, "the resize");
    await web.frames(page, 10);
    await page.keyboard.press("Escape");
    await web.until(page, () => swarm.ended === 0, null, "the end of the run");
    assert.deepStrictEqual(messages, []);
  }));
