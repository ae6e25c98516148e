// Phones and tablets, emulated with CDP (mobile, touch, the device's pixel
// ratio): the frame and the status line fit the screen without zooming or
// scrolling sideways, the drawing buffer has the canvas's device pixels one
// for one, ofGetWidth() and ofGetHeight() follow the canvas where the screen
// keeps it narrower than the frame, and turning the device reaches the same
// path.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");
const px = require("./pixels.js");

// Portrait sizes in CSS pixels. The frame is 1024 / k x 768 / k CSS pixels,
// its buffer 1024 x 768; on the narrow phone that is wider than the screen.
const devices = [
  { name: "a phone (390 x 844 at ratio 3)", width: 390, height: 844, k: 3 },
  { name: "a tablet (820 x 1180 at ratio 2)", width: 820, height: 1180, k: 2 },
  { name: "a narrow phone (375 x 667 at ratio 2)", width: 375, height: 667, k: 2 },
];

function metrics({ width, height, k }, landscape) {
  return {
    width: landscape ? height : width,
    height: landscape ? width : height,
    deviceScaleFactor: k,
    mobile: true,
    screenOrientation: landscape ? { type: "landscapePrimary", angle: 90 } : { type: "portraitPrimary", angle: 0 },
  };
}

// The browser at the device's ratio, as well as emulating it: only then does
// it place a canvas of fractional CSS size on whole device pixels.
const realRatio = (device) => [`--force-device-scale-factor=${device.k}`];

async function emulate(cdp, device, landscape) {
  await cdp.send("Emulation.setDeviceMetricsOverride", metrics(device, landscape));
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
}

// Everything in view at once, unzoomed; the buffer at the canvas's device
// pixels, and the application's size the buffer's.
async function checkLayout(page, device, landscape, name) {
  const { width, height } = metrics(device, landscape);
  const got = await web.until(
    page,
    ([width, height]) => {
      const canvas = document.getElementById("canvas");
      const box = canvas.getBoundingClientRect();
      const k = devicePixelRatio;
      return (
        innerWidth === width &&
        innerHeight === height &&
        Math.abs(canvas.width - box.width * k) <= 1 &&
        Math.abs(canvas.height - box.height * k) <= 1 &&
        swarm.width() === canvas.width &&
        swarm.height() === canvas.height
      );
    },
    [width, height],
    `the canvas's device pixels in ofGetWidth() and ofGetHeight() (${name})`
  );
  assert.ok(await got.jsonValue());
  const layout = await page.evaluate(() => {
    const rect = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      scale: visualViewport.scale,
      scrollWidth: document.documentElement.scrollWidth,
      frame: rect("frame"),
      status: rect("status"),
      font: parseFloat(getComputedStyle(document.getElementById("status")).fontSize),
      app: [swarm.width(), swarm.height()],
    };
  });
  assert.strictEqual(layout.scale, 1, `${name}: zoomed`);
  assert.ok(layout.scrollWidth <= width, `${name}: ${layout.scrollWidth} px wide on a ${width} px screen`);
  for (const part of ["frame", "status"]) {
    const r = layout[part];
    assert.ok(r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height, `${name}: the ${part} at ${JSON.stringify(r)}`);
  }
  assert.ok(layout.font >= 12, `${name}: status text of ${layout.font} px`);
  // Sharp: the never-moved swarm stands still, so the screenshot shows the
  // frame read back, pixel for pixel.
  const read = await web.readPixels(page);
  const shown = await web.screenshot(page, web.capturePath(name));
  assert.deepStrictEqual([shown.width, shown.height], layout.app, `${name}: the shown size`);
  assert.ok(web.sameRgb(read, shown, web.handle * device.k), `${name}: pixels shown otherwise than drawn`);
  return layout;
}

for (const device of devices) {
  test(`${device.name}, turned to landscape and back`, () =>
    web.withPage({ emulate: (cdp) => emulate(cdp, device, false), args: realRatio(device) }, async ({ page, cdp }) => {
      await web.started(page);
      const portrait = await checkLayout(page, device, false, `${device.name} portrait`);
      await cdp.send("Emulation.setDeviceMetricsOverride", metrics(device, true));
      const landscape = await checkLayout(page, device, true, `${device.name} landscape`);
      await cdp.send("Emulation.setDeviceMetricsOverride", metrics(device, false));
      assert.deepStrictEqual(await checkLayout(page, device, false, `${device.name} portrait again`), portrait);
      // Where the frame cannot have its size, the squares still reach the
      // whole canvas: a tap near its far corner, and the disc forms there.
      const [w, h] = portrait.app;
      if (device.width === 375) {
        assert.ok(w < 1024 && landscape.app[1] < 768, `the narrow phone's ${portrait.app}, ${landscape.app}`);
      }
      const box = await web.canvasBox(page);
      const [x, y] = [Math.floor((box.width * 4) / 5), Math.floor((box.height * 4) / 5)];
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: box.left + x, y: box.top + y }] });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      const [ax, ay] = [x * device.k, y * device.k];
      await web.pointerReads(page, ax, ay, "the tap");
      await web.frames(page, 30);
      const image = await web.readPixels(page);
      web.saveImage(`${device.name} tapped`, image);
      assert.deepStrictEqual([image.width, image.height], [w, h]);
      const disc = px.meanGreen(image, ax, ay, 0, 50) / px.meanGreen(image, ax, ay, 0, Infinity);
      assert.ok(disc < 0.25, `the disc at ${disc.toFixed(2)} of the mean`);
    }));
}

// A phone has no Escape key: the status line speaks of the finger, until a
// key is pressed on a keyboard attached to it.
test("on a touch screen the status line tells of the finger, not of Escape", () =>
  web.withPage({ emulate: (cdp) => emulate(cdp, devices[0], false) }, async ({ page }) => {
    await web.started(page);
    const status = () => page.$eval("#status", (e) => e.textContent);
    assert.strictEqual(await status(), "The squares follow your finger.");
    await page.keyboard.press("Shift");
    assert.strictEqual(await status(), "The squares follow the pointer; Escape ends the run.");
  }));
