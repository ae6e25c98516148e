// What a screen reader meets, read from the browser's accessibility tree:
// the canvas as an image with a name that says what it shows, and the
// status line as a live region, so that its changes (the pause, the end of
// the run) are announced.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");

const canvasName = "500 translucent squares streaming toward the pointer, in one colour that follows it";

// The tree's image and status nodes: role, name, properties and the text
// under the status.
async function readTree(cdp) {
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const shown = nodes.filter((n) => !n.ignored);
  const text = (id) =>
    shown.filter((n) => n.parentId === id && n.role.value === "StaticText").map((n) => n.name.value).join("");
  const props = (n) => Object.fromEntries((n.properties || []).map((p) => [p.name, p.value.value]));
  const images = shown.filter((n) => n.role.value === "image").map((n) => ({ name: n.name.value }));
  const statuses = shown
    .filter((n) => n.role.value === "status")
    .map((n) => ({ live: props(n).live, atomic: props(n).atomic, text: text(n.nodeId) }));
  return { images, statuses };
}

test("the canvas is a named image, the status line a live region", () =>
  web.withPage({ console: true }, async ({ page, cdp }) => {
    await web.started(page);
    await cdp.send("Accessibility.enable");
    const status = (text) => [{ live: "polite", atomic: true, text }];
    let tree = await readTree(cdp);
    assert.deepStrictEqual(tree.images, [{ name: canvasName }]);
    assert.deepStrictEqual(tree.statuses, status("The squares follow the pointer; Escape ends the run."));
    await page.evaluate(() =>
      document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context").loseContext()
    );
    await web.until(page, () => swarm.graphicsLost(), null, "the loss");
    tree = await readTree(cdp);
    assert.deepStrictEqual(tree.statuses, status("The picture is paused until the browser gives the graphics back."));
    await page.keyboard.press("Escape");
    await web.until(page, () => swarm.ended !== null, null, "the end of the run");
    tree = await readTree(cdp);
    assert.deepStrictEqual(tree.statuses, status("The run has ended with status 0."));
  }));
