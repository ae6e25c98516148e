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

// Where the viewport is narrower than the frame asks, the page lays the
// canvas out narrower, and the first frame is already drawn at that size:
// the sizes are recorded at the first animation frame after it, before the
// size observer's report could reach the program.
function recordFirstFrame() {
  const watch = () => {
    if (!window.swarm || swarm.frames() < 1) {
      requestAnimationFrame(watch);
      return;
    }
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    window.firstFrame = {
      frame: swarm.frames(),
      app: [swarm.width(), swarm.height()],
      buffer: [canvas.width, canvas.height],
      laidOut: [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)],
    };
  };
  requestAnimationFrame(watch);
}

test("a viewport narrower than the frame: the first frame at the canvas's laid-out size", () =>
  web.withPage({ width: 600, setUp: recordFirstFrame }, async ({ page }) => {
    await web.started(page);
    const first = await (await web.until(page, () => window.firstFrame, null, "the first frame")).jsonValue();
    assert.strictEqual(first.frame, 1, `sizes recorded after frame ${first.frame}, not the first`);
    assert.ok(first.laidOut[0] < 1024, `laid out ${first.laidOut} in a 600 px viewport`);
    assert.deepStrictEqual(first.app, first.laidOut, "ofGetWidth() and ofGetHeight() at the first frame");
    assert.deepStrictEqual(first.buffer, first.laidOut, "the buffer at the first frame");
  }));
