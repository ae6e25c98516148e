// The drawing buffer is 1024 x 768 pixels at every device pixel ratio: at
// ratio 2 the canvas measures 512 x 384 CSS pixels, the browser shows the
// buffer pixel for pixel, and pointer positions arrive times 2.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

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
      assert.ok(web.sameRgb(read, shown, web.handle * k), "pixels shown otherwise than drawn");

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
