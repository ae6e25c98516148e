// Touch: a finger landing is a motion to it, then the press, so a tap moves
// the pointer there; a drag follows the finger, also outside the canvas, and
// neither scrolls nor zooms the page; of two fingers, the last report of a
// poll wins. In Chromium on a phone (390 x 844 at ratio 3, emulated with
// CDP) through Input.dispatchTouchEvent; Firefox and WebKit emulate no
// phone, so there the fingers land on the desktop's page at ratio 1,
// through BiDi's touch actions in Firefox, in whole CSS pixels as those take
// them. Firefox on a desktop pans no page under a finger, so there the
// page staying where it was holds also without touch-action.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");
const px = require("./pixels.js");

const phone = {
  k: 3,
  options: {
    emulate: async (cdp) => {
      await cdp.send("Emulation.setDeviceMetricsOverride", {
        width: 390,
        height: 844,
        deviceScaleFactor: 3,
        mobile: true,
        screenOrientation: { type: "portraitPrimary", angle: 0 },
      });
      await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    },
  },
  tap: [120.5, 90.25],
  // Viewport points: up first (the way that scrolls the page), then far
  // past the canvas's right and bottom edges, then past its left.
  drag: [[170, 200], [170, 150], [170, 100], [170, 30], [300, 400], [370, 800], [100, 820], [1, 500]],
};
// The page of the other tests: a 1100 x 850 viewport, the canvas 1024 x 768.
const desktop = {
  k: 1,
  options: {},
  tap: [120, 90],
  drag: [[500, 400], [500, 300], [500, 200], [500, 40], [800, 500], [1080, 800], [300, 840], [2, 820]],
};
const device = web.engine === "chromium" ? phone : desktop;
const k = device.k;

// WebKitGTK's driver performs W3C touch actions with the mouse: the page
// gets pointer events of pointerType "mouse" and no touch events at all.
const noFingers = web.exempt({
  webkit: 'WebKitWebDriver performs touch actions as the mouse (pointerType "mouse", no touch events)',
});

// Waits for the pointer hook to read the finger at (x, y), CSS pixels from
// the canvas's corner: times k, truncated toward zero, never clipped.
const pointerAt = (page, x, y, what) => web.pointerReads(page, Math.trunc(x * k), Math.trunc(y * k), what);

test("a tap moves the pointer to it and the swarm forms its disc there", noFingers, () =>
  web.withPage(device.options, async ({ page, touch }) => {
    await web.started(page);
    const box = await web.canvasBox(page);
    const [x, y] = device.tap;
    await touch("touchStart", [{ x: box.left + x, y: box.top + y }]);
    await touch("touchEnd", []);
    assert.strictEqual(await pointerAt(page, x, y, "the tap"), true);
    await web.frames(page, 30);
    const image = await web.readPixels(page);
    web.saveImage("tapped", image);
    const [ax, ay] = [Math.trunc(x * k), Math.trunc(y * k)];
    const disc = px.meanGreen(image, ax, ay, 0, 50) / px.meanGreen(image, ax, ay, 0, Infinity);
    assert.ok(disc < 0.25, `the disc at ${disc.toFixed(2)} of the mean`);
  }));

test("a drag follows the finger past the canvas and leaves the page where it was", noFingers, () =>
  web.withPage(device.options, async ({ page, touch }) => {
    await web.started(page);
    // A page taller than the screen, which a finger's drag would scroll.
    await page.evaluate(() => { document.body.style.minHeight = "3000px"; });
    const box = await web.canvasBox(page);
    const path = device.drag;
    const [x0, y0] = [path[0][0] - box.left, path[0][1] - box.top];
    await touch("touchStart", [{ x: path[0][0], y: path[0][1] }]);
    assert.strictEqual(await pointerAt(page, x0, y0, "the landing"), true);
    for (const [x, y] of path.slice(1)) {
      await touch("touchMove", [{ x, y }]);
      await web.frames(page, 1);
      assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
      const got = await pointerAt(page, x - box.left, y - box.top, `the finger at ${x}, ${y}`);
      assert.strictEqual(got, true);
    }
    assert.ok((await page.evaluate(() => swarm.mouseY())) > box.height * k, "the pointer clipped to the canvas");
    await touch("touchEnd", []);
    await web.frames(page, 2);
    assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  }));

test("two fingers: the last report of the poll wins, and a pinch zooms nothing", noFingers, () =>
  web.withPage(device.options, async ({ page, touch }) => {
    await web.started(page);
    const box = await web.canvasBox(page);
    // CDP names each finger by id; a touchEnd lists the fingers lifted.
    const at = (id, x, y) => ({ id, x: box.left + x, y: box.top + y });
    // The browser's last pointer report, in CSS pixels from the canvas's corner.
    await page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      for (const type of ["pointerdown", "pointermove"]) {
        canvas.addEventListener(type, (e) => {
          const r = canvas.getBoundingClientRect();
          window.lastReport = [e.clientX - r.left, e.clientY - r.top];
        });
      }
    });
    const lastReport = () => page.evaluate(() => lastReport);
    await touch("touchStart", [at(0, 150, 120), at(1, 190, 140)]);
    // Chromium reports the fingers that land together in the order given,
    // Firefox last to first.
    const landing = web.engine === "firefox" ? [150, 120] : [190, 140];
    assert.deepStrictEqual(await lastReport(), landing);
    assert.strictEqual(await pointerAt(page, ...landing, "the last finger's landing"), true);
    // Apart, as a pinch to zoom in would go; the browser reports the two
    // fingers of each move in an order of its own.
    for (let i = 1; i <= 5; ++i) {
      await touch("touchMove", [at(0, 150 - 20 * i, 120 - 15 * i), at(1, 190 + 20 * i, 140 + 15 * i)]);
    }
    await web.frames(page, 2);
    assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
    const [x, y] = await lastReport();
    assert.strictEqual(await pointerAt(page, x, y, "the last report"), true);
    // The second finger lifted: the first alone is followed.
    await touch("touchEnd", [at(1, 290, 215)]);
    await touch("touchMove", [at(0, 60, 50)]);
    assert.strictEqual(await pointerAt(page, 60, 50, "the first finger"), true);
    await touch("touchEnd", [at(0, 60, 50)]);
    await web.frames(page, 2);
    assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  }));
