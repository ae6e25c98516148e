// What carrying the WebAssembly inside swarm.js costs: the page's size in
// bytes (and gzipped, as a server may send it), and the time from the start
// of the navigation to the end of the first frame's animation-frame callback,
// in headless Chromium: the one-file page (make web) served and from disk,
// against the same page built with swarm.wasm beside swarm.js
// (SWARM_WEB_SINGLE_FILE=OFF), served. Every load is in a fresh browser
// context, so nothing compiled is kept from one load to the next; the loads
// of the kinds take turns. Prints the median and the range of each kind.
// Usage: node first_frame.js ONE_FILE_PAGE_DIR TWO_FILE_PAGE_DIR [--loads N]
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const url = require("node:url");
const zlib = require("node:zlib");
const web = require(path.join(__dirname, "..", "..", "tests", "web", "page.js"));

const [oneFile, twoFiles] = process.argv.slice(2, 4).map((d) => path.resolve(d));
const i = process.argv.indexOf("--loads");
const loads = i > 0 ? Number(process.argv[i + 1]) : 15;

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

// In the page before its scripts: the time at which the first frame's
// animation-frame callback returns (the runtime looks requestAnimationFrame
// up at each call).
function firstFrameHook() {
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (f) =>
    frame((t) => {
      f(t);
      if (window.firstFrameAt === undefined && typeof Module === "object" && Module.calledRun && swarm.frames() >= 1) {
        window.firstFrameAt = performance.now();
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
    const at = await page.waitForFunction(() => window.firstFrameAt, { timeout: web.patienceMs, polling: "raf" });
    return at.jsonValue();
  } finally {
    await context.close();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

(async () => {
  const one = size(oneFile);
  const two = size(twoFiles);
  if (!one.files.includes("swarm.js") || one.files.includes("swarm.wasm")) {
    throw new Error(`${oneFile} is not a one-file page`);
  }
  if (!two.files.includes("swarm.wasm")) throw new Error(`${twoFiles} has no swarm.wasm`);
  const kB = (n) => `${(n / 1000).toFixed(1)} kB`;
  console.log(`page, one file:  ${kB(one.bytes)} (${kB(one.gzipped)} gzipped): ${one.files.join(", ")}`);
  console.log(`page, two files: ${kB(two.bytes)} (${kB(two.gzipped)} gzipped): ${two.files.join(", ")}`);

  fs.mkdirSync(process.env.SWARM_PAGE_WORK, { recursive: true });
  const oneServer = await web.serve(oneFile);
  const twoServer = await web.serve(twoFiles);
  const { browser, close } = await web.launch();
  const kinds = [
    { name: "one file, served", address: oneServer.url, ms: [] },
    { name: "one file, from disk", address: url.pathToFileURL(path.join(oneFile, "index.html")).href, ms: [] },
    { name: "two files, served", address: twoServer.url, ms: [] },
  ];
  try {
    // A load of each first, not counted: the browser's own start-up.
    for (const k of kinds) await timeLoad(browser, k.address);
    for (let n = 0; n < loads; ++n) {
      for (const k of kinds) k.ms.push(await timeLoad(browser, k.address));
    }
  } finally {
    await close();
    oneServer.close();
    twoServer.close();
  }
  for (const k of kinds) {
    const lo = Math.min(...k.ms);
    const hi = Math.max(...k.ms);
    console.log(
      `first frame, ${k.name}: median ${median(k.ms).toFixed(0)} ms (${lo.toFixed(0)}-${hi.toFixed(0)} ms, ${loads} loads)`
    );
  }
})().catch((e) => {
  console.error(`first-frame benchmark: ${e.message}`);
  process.exit(1);
});
