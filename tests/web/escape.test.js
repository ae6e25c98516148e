// Escape ends the run: no more frames, the last one stays on the canvas,
// and the status line says that the run has ended with status 0.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

// Resolves after `count` animation frames of the page itself, or fails
// after the patience.
const animationFrames = (page, count) =>
  page.evaluate(
    (n, patience) =>
      new Promise((done, fail) => {
        setTimeout(() => fail(new Error(`no ${n} animation frames`)), patience);
        const step = () => (--n > 0 ? requestAnimationFrame(step) : done());
        requestAnimationFrame(step);
      }),
    count,
    web.patienceMs
  );

test("Escape ends the run with status 0 and keeps the last frame", () =>
  web.withPage({}, async ({ page }) => {
    await web.started(page);
    // The swarm moving, so that a frame after the end would show.
    await web.pointTo(page, 600, 400);
    await web.frames(page, 10);
    await page.keyboard.press("Escape");
    await web.until(page, () => swarm.ended !== null, null, "the end of the run");
    assert.strictEqual(await page.evaluate(() => swarm.ended), 0);
    assert.strictEqual(
      await page.$eval("#status", (e) => e.textContent),
      "The run has ended with status 0."
    );
    const last = await web.screenshot(page, web.capturePath("ended"));
    await animationFrames(page, 30);
    const later = await web.screenshot(page);
    assert.ok(web.litPixels(last) > last.width * last.height * 0.3, "the last frame is gone");
    assert.ok(web.sameRgb(last, later), "the canvas changed after the end");
  }));
