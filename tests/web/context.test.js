// A lost WebGL context is survived: the page pauses with a message, draws
// nothing and hands back no pixels while it is lost, and once the browser
// gives the context back it draws the same swarm as before, exactly.
"use strict";
// Set on the page's window by the functions below that the page runs.
/* global statusSeen, loser */

const test = require("node:test");
const assert = require("node:assert");
const web = require("./page.js");
const px = require("./pixels.js");

const running = "The squares follow the pointer; Escape ends the run.";
const paused = "The picture is paused until the browser gives the graphics back.";
// What the browser itself writes when a context is lost.
const browserLine = "warn: WebGL: CONTEXT_LOST_WEBGL: loseContext: context lost";

// Every text the status line shows from now on, in order.
const watchStatus = (page) =>
  page.evaluate(() => {
    window.statusSeen = [];
    new MutationObserver(() => statusSeen.push(document.getElementById("status").textContent)).observe(
      document.getElementById("status"),
      { childList: true, characterData: true, subtree: true }
    );
  });

const loseContext = (page) =>
  page.evaluate(() => {
    window.loser = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context");
    loser.loseContext();
  });

// The pause as a user and a test meet it: the message, no read-back, and
// where the canvas is the frame's black, not the browser's broken image.
async function checkPaused(page, name) {
  await web.until(page, () => swarm.graphicsLost(), null, "the loss");
  assert.strictEqual(await page.$eval("#status", (e) => e.textContent), paused);
  await web.frames(page, 10);
  assert.strictEqual(await page.$eval("#status", (e) => e.textContent), paused);
  const refused = await page.evaluate(() => swarm.readPixels(0, 0, 8, 8).then(() => "read", (e) => e.message));
  assert.match(refused, /graphics are lost/);
  const shown = await web.screenshot(page, web.capturePath(name));
  // Black but for the frame's resize handle.
  const black = { width: shown.width, height: shown.height, rgba: Buffer.alloc(shown.rgba.length) };
  assert.ok(web.sameRgb(shown, black, web.handle), "pixels shown on the paused canvas");
}

// Back: the ordinary status, and the canvas shows what is drawn: the same
// pixels where the swarm stands still, a swarm (not the browser's white)
// where it moves.
async function checkBack(page, name, still) {
  await web.until(page, () => !swarm.graphicsLost(), null, "the graphics back");
  await web.frames(page, 2);
  assert.strictEqual(await page.$eval("#status", (e) => e.textContent), running);
  const read = await web.readPixels(page);
  const shown = await web.screenshot(page, web.capturePath(name));
  if (still) {
    assert.ok(web.sameRgb(read, shown, web.handle), "the canvas shows other pixels than were drawn");
  } else {
    assert.strictEqual(px.interiorValues(shown, 0).filter((v) => v > 200).length, 0, "a white canvas");
    assert.ok(web.litPixels(shown) > shown.width * shown.height * 0.3, "no swarm shown");
  }
  return read;
}

test("lost and restored through WEBGL_lose_context: paused, then the same swarm again", () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    await watchStatus(page);
    // The never-moved swarm stands still: after the return its frame must be
    // the one before, byte for byte (nothing re-seeded, the same blending).
    const before = await web.readPixels(page);
    await loseContext(page);
    await checkPaused(page, "lost-frozen");
    await page.evaluate(() => loser.restoreContext());
    const after = await checkBack(page, "restored-frozen", true);
    assert.ok(web.sameRgb(before, after), "the swarm changed over the loss");

    // A second loss with the pointer on the canvas: the pointer is kept,
    // and the swarm drawn again blends to the exact ladder.
    await web.pointTo(page, 512, 384);
    await web.pointerReads(page, 512, 384);
    await loseContext(page);
    await checkPaused(page, "lost-moving");
    await page.evaluate(() => loser.restoreContext());
    await checkBack(page, "restored-moving", false);
    assert.deepStrictEqual(await page.evaluate(() => [swarm.mouseX(), swarm.mouseY()]), [512, 384]);
    await web.frames(page, 90);
    const image = await web.readPixels(page);
    web.saveImage("restored-ladder", image);
    const seen = px.interiorValues(image, 1);
    assert.deepStrictEqual(seen.filter((v) => v < 75), [0, 10, 20, 29, 38, 47, 55, 63, 71], `interior greens ${seen}`);

    assert.deepStrictEqual(await page.evaluate(() => statusSeen), [paused, running, paused, running]);
    assert.deepStrictEqual(messages.filter((m) => m !== browserLine), [], "the page's console");
  }));

// The loss and the return with no animation frame between them, as a busy
// machine can bring them (a crashed GPU process under load did): the page's
// animation frames are held back from before the loss until after the
// return. The frame after it must be drawn with the objects made again, so
// the console stays silent and the context records no error.
test("lost and restored between two frames: silent, paused then running, the same swarm", () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    await watchStatus(page);
    const before = await web.readPixels(page);
    const at = await page.evaluate(
      (patience) =>
        new Promise((done, fail) => {
          const canvas = document.getElementById("canvas");
          const loser = canvas.getContext("webgl").getExtension("WEBGL_lose_context");
          const at = {};
          const raf = window.requestAnimationFrame;
          const held = [];
          const release = () => {
            window.requestAnimationFrame = raf;
            held.forEach((f) => raf(f));
          };
          window.requestAnimationFrame = (f) => held.push(f);
          const timer = setTimeout(() => {
            release();
            fail(new Error(`no loss and return within ${patience} ms: ${JSON.stringify(at)}`));
          }, patience);
          canvas.addEventListener("webglcontextlost", () => {
            at.lost = swarm.frames();
            // The browser lets a context be restored once its loss event is over.
            setTimeout(() => loser.restoreContext());
          }, { once: true });
          canvas.addEventListener("webglcontextrestored", () => {
            at.restored = swarm.frames();
            clearTimeout(timer);
            release();
            done(at);
          }, { once: true });
          // The frame asked for before the hold still comes: the loss
          // follows once it has run and its next request is held.
          const loseOnceHeld = () => (held.length > 0 ? loser.loseContext() : setTimeout(loseOnceHeld, 5));
          loseOnceHeld();
        }),
      web.patienceMs
    );
    assert.strictEqual(at.restored, at.lost, "a frame ran between the loss and the return");
    const after = await checkBack(page, "restored-between-frames", true);
    assert.ok(web.sameRgb(before, after), "the swarm changed over the loss");
    const error = await page.evaluate(() => document.getElementById("canvas").getContext("webgl").getError());
    assert.strictEqual(error, 0, "an error recorded by the context");
    assert.deepStrictEqual(await page.evaluate(() => statusSeen), [paused, running]);
    assert.deepStrictEqual(messages.filter((m) => m !== browserLine), [], "the page's console");
  }));

// Where the graphics cannot be made again in the restored context (here a
// fragment shader that no longer compiles), the run ends with status 1 and
// the line that says so, after the compiler's own.
test("a restore that fails ends the run with status 1 and says why", () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    await page.evaluate(() => {
      const shaderSource = WebGLRenderingContext.prototype.shaderSource;
      WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
        return shaderSource.call(this, shader, source.replace("= vColor", "= vColour"));
      };
      const canvas = document.getElementById("canvas");
      const loser = canvas.getContext("webgl").getExtension("WEBGL_lose_context");
      canvas.addEventListener("webglcontextlost", () => setTimeout(() => loser.restoreContext()), { once: true });
      loser.loseContext();
    });
    await web.until(page, () => swarm.ended !== null, null, "the end of the run");
    assert.strictEqual(await page.evaluate(() => swarm.ended), 1);
    assert.strictEqual(await page.$eval("#status", (e) => e.textContent),
      "The swarm has stopped after an error (status 1). Reload the page to start it again.");
    const failed = "error: [ error ] ofAppWebWindow: couldn't make the graphics again after the browser restored them";
    await web.consoleShows(messages, [{ test: (line) => line === failed }]);
    // The compiler's message may take several lines, in each engine's words.
    const lines = messages.filter((m) => m !== browserLine);
    assert.match(lines[0], /^error: \[ error \] ofWebGLRenderer: couldn't compile the fragment shader: /);
    assert.strictEqual(lines[lines.length - 1], failed, `the page's console: ${lines.join(" | ")}`);
    assert.ok(lines.some((m) => /^error: \[ error \] ofWebGLRenderer: couldn't link the shaders: /.test(m)));
  }));

const crash = "its GPU process is crashed through CDP (Browser.crashGpuProcess), which only Chromium has";
const crashOnlyInChromium = web.exempt({ firefox: crash, webkit: crash });
test("the GPU process crashed: the page pauses and comes back by itself", crashOnlyInChromium, () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    await watchStatus(page);
    const before = await web.readPixels(page);
    const browser = await page.browser().target().createCDPSession();
    await browser.send("Browser.crashGpuProcess");
    // This Chromium starts a new GPU process and restores the context
    // within a second or two; the pause is seen on the status line.
    await web.until(page, () => statusSeen.length >= 2, null, "the pause and the return");
    const after = await checkBack(page, "restored-after-crash", true);
    assert.deepStrictEqual(await page.evaluate(() => statusSeen), [paused, running]);
    assert.ok(web.sameRgb(before, after), "the swarm changed over the crash");
    assert.deepStrictEqual(messages.filter((m) => m !== browserLine), [], "the page's console");
  }));

test("never restored: the page stays paused, quietly, and Escape still ends the run", () =>
  web.withPage({ console: true }, async ({ page, messages }) => {
    await web.started(page);
    // A read asked for just before the loss is refused, not answered with
    // a frame that was never drawn.
    const pending = await page.evaluate(() => {
      const read = swarm.readPixels(0, 0, 8, 8).then(() => "read", (e) => e.message);
      document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context").loseContext();
      return read;
    });
    assert.match(pending, /graphics were lost/);
    await checkPaused(page, "never-restored");
    // The loop goes on, with nothing to draw and nothing thrown.
    await web.frames(page, 60);
    assert.strictEqual(await page.$eval("#status", (e) => e.textContent), paused);
    assert.ok(await page.evaluate(() => swarm.graphicsLost()));
    await page.keyboard.press("Escape");
    await web.until(page, () => swarm.ended !== null, null, "the end of the run");
    assert.strictEqual(await page.evaluate(() => swarm.ended), 0);
    assert.strictEqual(await page.$eval("#status", (e) => e.textContent), "The run has ended with status 0.");
    assert.deepStrictEqual(messages.filter((m) => m !== browserLine), [], "the page's console");
  }));
