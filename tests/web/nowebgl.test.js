// In a browser without WebGL the run ends at once with status 1: its error
// line on the console, the reason and what to do on the status line in a
// user's words, and nothing drawn.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

const reason = "ofAppWebWindow: couldn't create a WebGL context: this browser has no WebGL, or it is turned off";
const said =
  "This browser cannot show the swarm: it has no WebGL, or WebGL is turned off. " +
  "Turn on hardware acceleration in the browser's settings, or open the page in another browser.";

const cases = [
  {
    name: "Chromium with WebGL turned off",
    args: ["--disable-webgl"],
    query: "",
    exempt: { firefox: "a switch of Chromium's", webkit: "a switch of Chromium's" },
  },
  { name: "a canvas that refuses WebGL (index.html?nowebgl)", args: [], query: "?nowebgl" },
];

for (const c of cases) {
  test(c.name, web.exempt(c.exempt || {}), () =>
    web.withPage({ args: c.args, query: c.query, console: true }, async ({ page, messages }) => {
      await web.until(page, () => swarm.ended !== null, null, "the end of the run");
      assert.strictEqual(await page.evaluate(() => swarm.ended), 1);
      assert.deepStrictEqual(messages, [`error: [ error ] ${reason}`]);
      assert.strictEqual(await page.$eval("#status", (e) => e.textContent), said);
      // Where the canvas would be, the page's own background only.
      const shown = await web.screenshot(page, web.capturePath(`no-webgl${c.query ? "-query" : ""}`));
      let other = 0;
      for (let i = 0; i < shown.rgba.length; i += 4) {
        other += shown.rgba[i] !== 0x20 || shown.rgba[i + 1] !== 0x20 || shown.rgba[i + 2] !== 0x20 ? 1 : 0;
      }
      assert.strictEqual(other, 0, "pixels drawn");
    }));
}
