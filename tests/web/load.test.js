// The page opened from disk runs as the served one does; where it cannot
// load or start, the status line says so in a user's words and what to do,
// and the console keeps the technical line.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const web = require("./page.js");
const px = require("./pixels.js");

test("opened from disk (file://), the swarm runs and streams toward the pointer", () =>
  web.withPage({ file: true }, async ({ page }) => {
    assert.match(await page.evaluate(() => location.href), /^file:\/\/.*\/index\.html$/);
    await web.started(page);
    const [x, y] = [700, 300];
    await web.pointTo(page, x, y);
    await web.pointerReads(page, x, y);
    await web.frames(page, 30);
    const image = await web.readPixels(page);
    web.saveImage("from-disk", image);
    const disc = px.meanGreen(image, x, y, 0, 60) / px.meanGreen(image, x, y, 0, Infinity);
    assert.ok(disc < 0.25, `the disc at ${disc.toFixed(2)} of the mean`);
    assert.strictEqual(px.oneLayerColour(image), "4,10,7");
  }));

// A copy of the built page in the work directory, with swarm.js as `change`
// makes it (null: no swarm.js at all).
function pageCopy(name, change) {
  const dir = path.join(process.env.SWARM_PAGE_WORK, `page-${name}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const built = process.env.SWARM_PAGE_DIR;
  fs.copyFileSync(path.join(built, "index.html"), path.join(dir, "index.html"));
  const script = change(fs.readFileSync(path.join(built, "swarm.js"), "latin1"));
  if (script !== null) fs.writeFileSync(path.join(dir, "swarm.js"), script, "latin1");
  return dir;
}

// Overwrites part of the WebAssembly that swarm.js carries as base64: its
// first sections, just past the header, which every engine reads before it
// compiles anything (WebKit checks a function's code only when it runs).
function damageWasm(script) {
  // The module's base64 begins with its magic number, "\0asm".
  const start = script.indexOf("data:application/octet-stream;base64,AGFzbQ");
  assert.ok(start > 0, "no WebAssembly inside swarm.js");
  const at = start + 37 + 12;
  return script.slice(0, at) + "A".repeat(16) + script.slice(at + 16);
}

const missing =
  "The swarm's program, swarm.js, could not be loaded. Keep it in the same folder as this page, then reload the page.";
const damaged =
  "The swarm's program could not start: a file of the page is damaged or incomplete. Download the page again, then reload it.";
const noWasm =
  "This browser is too old to run the swarm: it has no WebAssembly. Open the page in a current browser.";

// `console`: a pattern for each line the console must show, in any order;
// `mayShow`: lines it may show besides, where emscripten's versions differ;
// `engines`: other lines where an engine's own words differ from
// Chromium's; `exempt`: why an engine cannot run the case.
const cases = [
  {
    name: "swarm.js missing on the server",
    dir: () => pageCopy("missing", () => null),
    status: missing,
    console: [
      /^error: Failed to load resource: .*404/,
      /^request failed: http:\/\/127\.0\.0\.1:\d+\/swarm\.js$/,
      /^error: swarm: couldn't load http:\/\/127\.0\.0\.1:\d+\/swarm\.js$/,
    ],
    // The page's own line only: Firefox and WebKit write no line of their
    // own for a script that failed to load, and report no failed request.
    engines: {
      firefox: [/^error: swarm: couldn't load http:\/\/127\.0\.0\.1:\d+\/swarm\.js$/],
      webkit: [/^error: swarm: couldn't load http:\/\/127\.0\.0\.1:\d+\/swarm\.js$/],
    },
  },
  {
    name: "swarm.js missing beside the page opened from disk",
    dir: () => pageCopy("missing-file", () => null),
    file: true,
    status: missing,
    console: [
      /^error: Failed to load resource: net::ERR_FILE_NOT_FOUND$/,
      /^request failed: file:\/\/.*\/swarm\.js$/,
      /^error: swarm: couldn't load file:\/\/.*\/swarm\.js$/,
    ],
    engines: {
      firefox: [/^error: swarm: couldn't load file:\/\/.*\/swarm\.js$/],
      webkit: [/^error: swarm: couldn't load file:\/\/.*\/swarm\.js$/],
    },
  },
  {
    name: "swarm.js cut short",
    dir: () => pageCopy("cut", (s) => s.slice(0, s.length >> 1)),
    status: damaged,
    // The browser's own words for the error in the script.
    console: [/^page error: /],
  },
  {
    name: "the WebAssembly inside swarm.js damaged",
    dir: () => pageCopy("damaged", damageWasm),
    status: damaged,
    // Compiled as swarm.js runs: the error itself, in each engine's words.
    console: [/^page error: (WebAssembly\.Module|CompileError)\b/],
    // Debian 12's emscripten (3.1.6) writes a line of its runtime first;
    // Debian 13's (3.1.69) only throws.
    mayShow: [/^error: failed to compile wasm module: CompileError/],
  },
  {
    name: "JavaScript turned off",
    emulate: (cdp) => cdp.send("Emulation.setScriptExecutionDisabled", { value: true }),
    status: "The swarm needs JavaScript: turn it on for this page and reload it.",
    console: [],
    // Nothing of the page's script runs, so there is no swarm to read.
    ended: undefined,
    exempt: {
      firefox: "JavaScript is turned off through CDP (Emulation.setScriptExecutionDisabled), which only Chromium has",
      webkit: "JavaScript is turned off through CDP (Emulation.setScriptExecutionDisabled), which only Chromium has",
    },
  },
  {
    // Where a shader does not compile, the link fails and says why.
    name: "a fragment shader that does not compile",
    setUp: () => {
      const shaderSource = WebGLRenderingContext.prototype.shaderSource;
      WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
        const broken = /gl_FragColor/.test(source) ? source.replace("= vColor", "= vColour") : source;
        return shaderSource.call(this, shader, broken);
      };
    },
    status: "The swarm has stopped after an error (status 1). Reload the page to start it again.",
    // The compiler's message may take several lines, in each engine's words.
    console: [
      /^error: \[ error \] ofWebGLRenderer: couldn't compile the fragment shader: /,
      /^error: \[ error \] ofWebGLRenderer: couldn't link the shaders: /,
      /^error: (?!\[)/,
    ],
    ended: 1,
  },
  {
    name: "a browser without WebAssembly",
    setUp: () => { delete window.WebAssembly; },
    status: noWasm,
    console: [/^error: swarm: this browser has no WebAssembly$/],
  },
];

for (const c of cases) {
  const expected = (c.engines && c.engines[web.engine]) || c.console;
  test(c.name, web.exempt(c.exempt || {}), () =>
    web.withPage(
      { dir: c.dir ? c.dir() : undefined, file: c.file, setUp: c.setUp, emulate: c.emulate, console: true },
      async ({ page, messages }) => {
        // Read from the document: the page's own scripts may not run.
        const status = () => page.$eval("#status", (e) => e.textContent);
        const end = Date.now() + web.patienceMs;
        while ((await status()) === "Loading the swarm…" && Date.now() < end) {
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        assert.strictEqual(await page.$eval("#status", (e) => e.textContent), c.status);
        await web.consoleShows(messages, expected);
        const allowed = expected.concat(c.mayShow || []);
        for (const line of messages) {
          assert.ok(allowed.some((p) => p.test(line)), `a console line not expected: ${line}`);
        }
        for (const p of expected) {
          assert.ok(messages.some((line) => p.test(line)), `no console line ${p}: ${messages.join(" | ")}`);
        }
        const ended = "ended" in c ? c.ended : null;
        assert.strictEqual(await page.evaluate(() => window.swarm && swarm.ended), ended);
      }
    ));
}
