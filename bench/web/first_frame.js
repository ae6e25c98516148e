// The page's time to its first frame against the floor of any WebGL page,
// and its size. The floor is bare-page/index.html beside this file: the
// same canvas in the same frame, the same context attributes, a shader pair
// and one triangle in its first animation frame. The time is from the start
// of the navigation to the end of the first animation-frame callback after
// which the page has drawn, in headless Chromium; every load is in a fresh
// browser context, so nothing compiled is kept from one load to the next,
// and the kinds take turns, a load of each not counted first. Served from
// 127.0.0.1 (no caching) and opened from disk; with a second directory, also
// the page built with swarm.wasm beside swarm.js, served.
// Prints each kind's median and range, the two ratios page / bare page
// (of the medians, and the range of the ratios of loads in the same round),
// and where the time goes: the median moment of each step of the loads.
// Usage: node first_frame.js PAGE_DIR [TWO_FILE_PAGE_DIR] [--loads N]
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const url = require("node:url");
const zlib = require("node:zlib");
const web = require(path.join(__dirname, "..", "..", "tests", "web", "page.js"));

const option = process.argv.indexOf("--loads");
const loads = option > 0 ? Number(process.argv[option + 1]) : 11;
const [pageDir, twoFiles] = process.argv
  .slice(2)
  .filter((a, i, all) => a !== "--loads" && all[i - 1] !== "--loads")
  .map((d) => path.resolve(d));
const bareDir = path.join(__dirname, "bare-page");

// The page's own files: what a visitor downloads.
function size(dir) {
  const files = ["index.html", "swarm.js", "swarm.wasm"].filter((f) => fs.existsSync(path.join(dir, f)));
  let bytes = 0;
  let gzipped = 0;
  for (const f of files) {
    const data = fs.readFileSync(path.join(dir, f));
    bytes += data.length;
    gzipped += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { files, bytes, gzipped };
}

// In the page before its scripts: the moments of the steps to the first
// frame, in window.steps (ms from the navigation's start): the WebGL context
// asked for and made, and the start and end of the animation-frame callback
// after which the page has drawn (the runtime looks requestAnimationFrame
// up at each call, and the bare page defines swarm.frames() as the page does).
function firstFrameHook() {
  const steps = (window.steps = {});
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type) {
    if (/webgl/.test(type) && steps.contextAsked === undefined) {
      steps.contextAsked = performance.now();
      const context = getContext.apply(this, arguments);
      steps.contextMade = performance.now();
      return context;
    }
    return getContext.apply(this, arguments);
  };
  const drawn = () =>
    typeof swarm === "object" && (typeof Module !== "object" || Module.calledRun) && swarm.frames() >= 1;
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) =>
    frame((t) => {
      const start = performance.now();
      f(t);
      if (steps.frameEnd === undefined && drawn()) {
        steps.frameStart = start;
        steps.frameEnd = performance.now();
      }
    });
}

async function timeLoad(browser, address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1100, height: 850 });
    await page.evaluateOnNewDocument(firstFrameHook);
    await page.goto(address, { waitUntil: "load" });
    await page.waitForFunction(() => window.steps.frameEnd, { timeout: web.patienceMs, polling: "raf" });
    return await page.evaluate(() => {
      const script = performance.getEntriesByType("resource").find((e) => /swarm\.js$/.test(e.name));
      const s = window.steps;
      return {
        ...(script ? { scriptAsked: script.startTime, scriptLoaded: script.responseEnd } : {}),
        contextAsked: s.contextAsked,
        contextMade: s.contextMade,
        frameStart: s.frameStart,
        frameEnd: s.frameEnd,
      };
    });
  } finally {
    await context.close();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const range = (v) => `${Math.min(...v).toFixed(2)}-${Math.max(...v).toFixed(2)}`;
const ms = (v) => `median ${median(v).toFixed(0)} ms (${Math.min(...v).toFixed(0)}-${Math.max(...v).toFixed(0)} ms)`;

(async () => {
  const page = size(pageDir);
  if (!page.files.includes("swarm.js") || page.files.includes("swarm.wasm")) {
    throw new Error(`${pageDir} is not a one-file page`);
  }
  const kB = (n) => `${(n / 1000).toFixed(1)} kB`;
  const sizeLine = (name, s) => `${name}: ${kB(s.bytes)} (${kB(s.gzipped)} gzipped): ${s.files.join(", ")}`;
  console.log(sizeLine("page", page));
  console.log(sizeLine("bare page", size(bareDir)));
  if (twoFiles) {
    const two = size(twoFiles);
    if (!two.files.includes("swarm.wasm")) throw new Error(`${twoFiles} has no swarm.wasm`);
    console.log(sizeLine("page, two files", two));
  }

  fs.mkdirSync(process.env.SWARM_PAGE_WORK, { recursive: true });
  const servers = [await web.serve(pageDir), await web.serve(bareDir)];
  if (twoFiles) servers.push(await web.serve(twoFiles));
  const fromDisk = (dir) => url.pathToFileURL(path.join(dir, "index.html")).href;
  const kinds = [
    { name: "page, served", address: servers[0].url, loads: [] },
    { name: "bare page, served", address: servers[1].url, loads: [] },
    { name: "page, from disk", address: fromDisk(pageDir), loads: [] },
    { name: "bare page, from disk", address: fromDisk(bareDir), loads: [] },
    ...(twoFiles ? [{ name: "page, two files, served", address: servers[2].url, loads: [] }] : []),
  ];
  const { browser, close } = await web.launch();
  try {
    for (const k of kinds) await timeLoad(browser, k.address);
    for (let n = 0; n < loads; ++n) {
      for (const k of kinds) k.loads.push(await timeLoad(browser, k.address));
    }
  } finally {
    await close();
    for (const s of servers) s.close();
  }

  const times = (k) => k.loads.map((l) => l.frameEnd);
  for (const k of kinds) console.log(`first frame, ${k.name}: ${ms(times(k))}, ${loads} loads`);
  for (const [how, a, b] of [["served", 0, 1], ["from disk", 2, 3]]) {
    const page = times(kinds[a]);
    const bare = times(kinds[b]);
    const rounds = page.map((t, n) => t / bare[n]);
    console.log(
      `ratio page/bare page, ${how}: ${(median(page) / median(bare)).toFixed(2)} ` +
        `(rounds ${range(rounds)}, median ${median(rounds).toFixed(2)})`
    );
  }
  const stepNames = [
    ["scriptAsked", "swarm.js asked"],
    ["scriptLoaded", "swarm.js loaded"],
    ["contextAsked", "context asked"],
    ["contextMade", "context made"],
    ["frameStart", "first frame starts"],
    ["frameEnd", "first frame ends"],
  ];
  // ESLint 6 takes the loop's own constant for a shared value updated after
  // an await; nothing else writes it.
  // eslint-disable-next-line require-atomic-updates
  for (const k of kinds) {
    const parts = stepNames
      .filter(([key]) => k.loads.every((l) => typeof l[key] === "number"))
      .map(([key, name]) => `${name} ${median(k.loads.map((l) => l[key])).toFixed(0)}`);
    console.log(`steps, ${k.name} (median ms): ${parts.join(", ")}`);
  }
})().catch((e) => {
  console.error(`first-frame benchmark: ${e.message}`);
  process.exit(1);
});
