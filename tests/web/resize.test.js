// A new size of the canvas's frame reaches ofGetWidth() and ofGetHeight(),
// the drawing buffer follows, and the next frames are drawn at that size.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

const cases = [
  {
    name: "dragging the frame's resize handle",
    async resize(page) {
      const box = await web.canvasBox(page);
      const [x, y] = [box.left + box.width - 3, box.top + box.height - 3];
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x - 224, y - 168, { steps: 8 });
      await page.mouse.up();
    },
  },
  {
    name: "setting the frame's CSS size",
    async resize(page) {
      await page.evaluate(() => {
        const frame = document.getElementById("frame");
        frame.style.width = "640px";
        frame.style.height = "480px";
      });
    },
  },
];

for (const c of cases) {
  test(c.name, () =>
    web.withPage({}, async ({ page }) => {
      await web.started(page);
      await c.resize(page);
      const size = await web.until(
        page,
        () => {
          const box = document.getElementById("canvas").getBoundingClientRect();
          return swarm.width() === box.width && swarm.height() === box.height && [box.width, box.height];
        },
        null,
        "ofGetWidth() and ofGetHeight() at the canvas's new size"
      );
      const [width, height] = await size.jsonValue();
      assert.ok(width < 1024 && height < 768, `${width} x ${height}`);
      const buffer = await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        return [canvas.width, canvas.height];
      });
      assert.deepStrictEqual(buffer, [width, height]);
      await web.frames(page, 2);
      const frame = await web.readPixels(page);
      web.saveImage(`resized-${width}x${height}`, frame);
      assert.ok(web.litPixels(frame) > width * height * 0.3, "squares drawn at the new size");
    }));
}
