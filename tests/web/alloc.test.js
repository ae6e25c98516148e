// The frame loop allocates nothing after start-up, in the page too: the page
// with its allocations counted (operator new and the malloc family, see
// tests/alloc/CountingAllocatorWeb.cpp) runs frames with the pointer moving,
// frames while the graphics are lost, and frames after their return; only
// the return may allocate, once.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

const allocations = (page) => page.evaluate(() => Module._ofWebAllocations());

// The calls counted over `count` frames, the pointer moving at each.
async function countFrames(page, count) {
  const before = await allocations(page);
  for (let i = 0; i < count; ++i) {
    await web.pointTo(page, 300 + ((i * 37) % 500), 200 + ((i * 23) % 300));
    await web.frames(page, 1);
  }
  return (await allocations(page)) - before;
}

test("nothing allocated over frames, lost frames and frames after the return", () =>
  web.withPage({ dir: process.env.SWARM_COUNTING_PAGE_DIR }, async ({ page }) => {
    await web.started(page);
    // Start-up allocates (the window, the loop, the application): the
    // counter sees it.
    assert.ok((await allocations(page)) > 0, "no allocation counted at start-up");
    await web.frames(page, 5);
    assert.strictEqual(await countFrames(page, 60), 0, "allocations while drawing");
    const loser = await page.evaluateHandle(() =>
      document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context")
    );
    const restores = [];
    for (let round = 0; round < 2; ++round) {
      await loser.evaluate((l) => l.loseContext());
      await web.until(page, () => swarm.graphicsLost(), null, "the loss");
      await web.frames(page, 2);
      assert.strictEqual(await countFrames(page, 60), 0, "allocations while lost");
      const before = await allocations(page);
      await loser.evaluate((l) => l.restoreContext());
      await web.until(page, () => !swarm.graphicsLost(), null, "the return");
      await web.frames(page, 2);
      restores.push((await allocations(page)) - before);
      assert.strictEqual(await countFrames(page, 60), 0, "allocations after the return");
    }
    // What a return allocates, it allocates each time alike: nothing grows.
    assert.strictEqual(restores[1], restores[0], `allocations of the returns: ${restores}`);
  }));
