// The drawing buffer is 1024 x 768 pixels at every device pixel ratio: at
// ratio 2 the canvas measures 512 x 384 CSS pixels, the browser shows the
// buffer pixel for pixel, and pointer positions arrive times 2.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

// The frame's resize handle is drawn over this many CSS pixels of the
// canvas's bottom-right corner.
const handle = 20;

for (const k of [1, 2]) {
  test(`at device pixel ratio ${k}`, () =>
    web.withPage({ deviceScaleFactor: k }, async ({ page }) => {
      await web.started(page);
      const sizes = await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const box = canvas.getBoundingClientRect();
        return {
          buffer: [canvas.width, canvas.height],
          css: [box.width, box.height],
          app: [swarm.width(), swarm.height()],
        };
      });
      assert.deepStrictEqual(sizes, {
        buffer: [1024, 768],
        css: [1024 / k, 768 / k],
        app: [1024, 768],
      });

      // The never-moved swarm stands still, so the screenshot shows the
      // frame that was read back: sharp means the same pixels.
      const read = await web.readPixels(page);
      const shown = await web.screenshot(page, web.capturePath(`ratio-${k}`));
      assert.deepStrictEqual([shown.width, shown.height], [1024, 768]);
      let differ = 0;
      for (let y = 0; y < 768; ++y) {
        for (let x = 0; x < 1024; ++x) {
          if (x >= 1024 - handle * k && y >= 768 - handle * k) continue;
          const i = (y * 1024 + x) * 4;
          differ += [0, 1, 2].some((c) => read.rgba[i + c] !== shown.rgba[i + c]) ? 1 : 0;
        }
      }
      assert.strictEqual(differ, 0, "pixels shown otherwise than drawn");

      await web.pointTo(page, 100, 50);
      const at = await web.until(
        page,
        () => swarm.mouseX() !== 0 && [swarm.mouseX(), swarm.mouseY()],
        null,
        "the pointer"
      );
      assert.deepStrictEqual(await at.jsonValue(), [100 * k, 50 * k]);
    }));
}
