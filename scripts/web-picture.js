// The page in headless Chromium with the pointer at rest on the canvas,
// once the swarm has streamed to it and taken its colour: a screenshot of
// the whole page (frame, canvas and status line) to the file named.
// Usage: node scripts/web-picture.js OUT.png (SWARM_PAGE_DIR names the page)
"use strict";

const path = require("node:path");
const web = require(path.join(__dirname, "..", "tests", "web", "page.js"));

const out = process.argv[2];
if (!out) {
  console.error("usage: node web-picture.js OUT.png");
  process.exit(2);
}
// Red from y, blue from x: a pointer right of centre and above it.
const [x, y] = [720, 330];

web
  .withPage({ width: 1040 }, async ({ page }) => {
    await web.started(page);
    await web.pointTo(page, x, y);
    await web.frames(page, 150);
    // The frame's box and the status line below it.
    const box = await page.evaluate(() => {
      const status = document.getElementById("status").getBoundingClientRect();
      return { width: document.documentElement.clientWidth, height: Math.ceil(status.bottom + 8) };
    });
    await page.screenshot({ path: out, clip: { x: 0, y: 0, width: box.width, height: box.height } });
  })
  .catch((e) => {
    console.error(`web picture: ${e.message}`);
    process.exit(1);
  });
