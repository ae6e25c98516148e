// One buffer pixel per device pixel at every device pixel ratio, whole or
// not: the drawing area is 1024 x 768 device pixels, the canvas 1024 / ratio
// CSS pixels wide, the browser shows the buffer pixel for pixel, and pointer
// positions arrive times the ratio, truncated toward zero.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");
const px = require("./pixels.js");

// A browser that does not count a canvas's device pixels (Safari): the
// CSS size times the ratio, rounded, stands for the count.
function noDeviceCount() {
  const observe = ResizeObserver.prototype.observe;
  ResizeObserver.prototype.observe = function (target, options) {
    if (options && options.box === "device-pixel-content-box") throw new TypeError("no such box");
    return observe.call(this, target, options);
  };
  Object.defineProperty(ResizeObserverEntry.prototype, "devicePixelContentBoxSize", { get: () => undefined });
}

// `point`: CSS pixels from the canvas's corner where the ratio makes a
// fraction of at least one half, so that truncating and rounding differ.
const ratios = [
  { ratio: 1, point: [100, 50] },
  { ratio: 1.25, point: [102, 50] },
  { ratio: 1.5, point: [101, 51] },
  { ratio: 2, point: [100, 50] },
  { ratio: 2.625, point: [102, 51] },
  { ratio: 3, point: [100, 50] },
  { ratio: 2.625, point: [102, 51], setUp: noDeviceCount, how: ", where the browser counts no device pixels" },
];

// Chromium at the ratio of a real screen, whose device pixels it counts (its
// emulation of a ratio, in the phone tests, does not); the other engines
// take the ratio as it is.
const realRatio = (ratio) => (web.engine === "chromium" ? [`--force-device-scale-factor=${ratio}`] : []);
const wholeOnly = (ratio) =>
  Number.isInteger(ratio) ? {} : web.exempt({ webkit: "GDK_SCALE, which sets WebKitGTK's ratio, takes whole numbers" });

for (const { ratio, point, setUp, how = "" } of ratios) {
  test(`at device pixel ratio ${ratio}${how}`, wholeOnly(ratio), () =>
    web.withPage({ deviceScaleFactor: ratio, args: realRatio(ratio), setUp }, async ({ page }) => {
      await web.started(page);
      // The ratio as the browser has it: Firefox makes 2.625 into 60/23,
      // whole app units per device pixel. Firefox's window settles its size
      // after the page has started, so the sizes are waited for.
      const k = await page.evaluate(() => devicePixelRatio);
      assert.ok(Math.abs(k - ratio) < 0.02, `devicePixelRatio ${k}`);
      const sizes = () =>
        page.evaluate(() => {
          const canvas = document.getElementById("canvas");
          const box = canvas.getBoundingClientRect();
          return { buffer: [canvas.width, canvas.height], css: [box.width, box.height], app: [swarm.width(), swarm.height()] };
        });
      const oneForOne = (s) =>
        s.buffer[0] === 1024 && s.buffer[1] === 768 && s.app[0] === 1024 && s.app[1] === 768 &&
        [0, 1].every((i) => Math.abs(s.css[i] * k - s.buffer[i]) <= 1);
      const end = Date.now() + web.patienceMs;
      let now = await sizes();
      while (!oneForOne(now) && Date.now() < end) {
        await new Promise((resolve) => setTimeout(resolve, 50));
        now = await sizes();
      }
      assert.ok(oneForOne(now), `buffer, app and CSS sizes ${JSON.stringify(now)} at ${k}`);

      // The never-moved swarm stands still, so the screenshot shows the
      // frame that was read back: sharp means the same pixels. (Firefox's
      // screenshot takes its clip in CSS pixels and comes out a pixel short
      // where the canvas's CSS size is fractional: there Chromium's counts.)
      if (web.engine !== "firefox" || Number.isInteger(1024 / ratio)) {
        const read = await web.readPixels(page);
        const shown = await web.screenshot(page, web.capturePath(`ratio-${ratio}`));
        assert.deepStrictEqual([shown.width, shown.height], [1024, 768]);
        assert.ok(web.sameRgb(read, shown, Math.ceil(web.handle * k)), "pixels shown otherwise than drawn");
      }

      // The position the page was given, times the ratio, truncated (Firefox
      // gives whole device pixels, Chromium the CSS pixels moved to).
      await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        canvas.addEventListener("pointermove", (e) => {
          const box = canvas.getBoundingClientRect();
          window.lastMove = [e.clientX - box.left, e.clientY - box.top];
        });
      });
      await web.pointTo(page, ...point);
      await web.until(page, () => window.lastMove, null, "a pointer move");
      const given = await page.evaluate(() => window.lastMove);
      if (web.engine === "chromium") assert.deepStrictEqual(given, point);
      const [x, y] = given.map((v) => Math.trunc(v * k));
      await web.pointerReads(page, x, y);

      // Where the pointer rests, the disc forms, and the layers blend to the
      // ladder that they give at ratio 1.
      const rest = [Math.round(600 / k), Math.round(300 / k)];
      await page.evaluate(() => { window.lastMove = null; });
      await web.pointTo(page, ...rest);
      await web.until(page, () => window.lastMove, null, "a pointer move");
      const [rx, ry] = (await page.evaluate(() => window.lastMove)).map((v) => Math.trunc(v * k));
      await web.pointerReads(page, rx, ry);
      await web.frames(page, 90);
      const image = await web.readPixels(page);
      web.saveImage(`ratio-${ratio}-streamed`, image);
      const disc = px.meanGreen(image, rx, ry, 0, 60) / px.meanGreen(image, rx, ry, 0, Infinity);
      assert.ok(disc < 0.25, `the disc at ${disc.toFixed(2)} of the mean`);
      const seen = px.interiorValues(image, 1);
      assert.deepStrictEqual(seen.filter((v) => v < 75), [0, 10, 20, 29, 38, 47, 55, 63, 71], `interior greens ${seen}`);
    }));
}

// Chromium emulating a ratio (CDP's device metrics, the browser itself at
// ratio 1) counts a canvas's device pixels as its CSS size: that count is
// not taken, and the drawing area stays 1024 x 768 device pixels. The
// tests' own size observer reports after the page's first one; two frames
// later the program has had it.
const emulation = "the device emulation of Chromium's CDP";
test("under Chromium's emulation of ratio 3, whose count of device pixels is the CSS size",
  web.exempt({ firefox: emulation, webkit: emulation }), () =>
    web.withPage({ deviceScaleFactor: 3 }, async ({ page }) => {
      await web.started(page);
      const seen = await page.evaluate(() => new Promise((done) => {
        new ResizeObserver(([entry]) => done(entry.devicePixelContentBoxSize[0].inlineSize))
          .observe(document.getElementById("canvas"), { box: "device-pixel-content-box" });
      }));
      await web.frames(page, 2);
      const sizes = await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        const box = canvas.getBoundingClientRect();
        return { buffer: [canvas.width, canvas.height], app: [swarm.width(), swarm.height()],
                 css: [box.width, box.height] };
      });
      assert.ok(Math.abs(seen - sizes.css[0]) < 1, `a count of ${seen} device pixels: not the emulation under test`);
      assert.deepStrictEqual(sizes.buffer, [1024, 768]);
      assert.deepStrictEqual(sizes.app, [1024, 768]);
      assert.ok([0, 1].every((i) => Math.abs(sizes.css[i] * 3 - sizes.buffer[i]) <= 1), JSON.stringify(sizes));
    }));
