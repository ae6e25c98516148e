// Runs the built page in Debian's Chromium, headless with SwiftShader's
// WebGL, served from 127.0.0.1, and reads it back through its hooks
// (window.swarm, documented at the top of index.html). SWARM_PAGE_ENGINE
// names another engine to run it in: "firefox" (firefox.js) or "webkit"
// (webkit.js), each opening a page that these helpers drive alike.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const pageDir = process.env.SWARM_PAGE_DIR;
const workDir = process.env.SWARM_PAGE_WORK || path.join(require("node:os").tmpdir(), "swarm-page");
const chromium = process.env.SWARM_CHROMIUM || "/usr/bin/chromium";
const engine = process.env.SWARM_PAGE_ENGINE || "chromium";
// Every wait polls a condition and gives up after this long: the desktop
// tests' one patience, reached only when something is wrong, since a busy
// machine may take seconds over a frame. No wait times the page.
const patienceMs = 120000;

const mimeTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
};

// A static server of `root` on 127.0.0.1 at a port the system picks.
async function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": mimeTypes[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Chromium with a profile, config and cache of its own under the work
// directory, and nothing that reaches outside the machine: no background
// networking, no updates, no metrics, and no name resolved but 127.0.0.1.
async function launch({ args = [] } = {}) {
  const profile = fs.mkdtempSync(path.join(workDir, "chromium-"));
  const home = path.join(profile, "home");
  fs.mkdirSync(home);
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    pipe: true,
    userDataDir: path.join(profile, "profile"),
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
    },
    args: [
      "--headless=new",
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--force-color-profile=srgb",
      `--disk-cache-dir=${path.join(profile, "cache")}`,
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-domain-reliability",
      "--disable-client-side-phishing-detection",
      "--disable-sync",
      "--disable-default-apps",
      "--disable-breakpad",
      "--no-first-run",
      "--no-default-browser-check",
      "--no-pings",
      "--metrics-recording-only",
      "--password-store=basic",
      "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication," +
        "CertificateTransparencyComponentUpdater",
      "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
      ...(isRoot ? ["--no-sandbox"] : []),
      ...args,
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// The page in a fresh browser, with everything it writes to its console
// and every uncaught error collected. Resolves once the page has loaded;
// `started` waits for the first frame. `setUp` runs in the page before its
// own scripts, `emulate(cdp)` before it loads (a device, say). The page is
// the built one or the one in `dir`, served on 127.0.0.1 or, with `file`,
// opened from disk as a file:// URL.
async function open({ deviceScaleFactor = 1, query = "", args = [], width = 1100, setUp, emulate,
                      dir = pageDir, file = false } = {}) {
  if (!dir) throw new Error("SWARM_PAGE_DIR names no built page");
  if (engine !== "chromium") {
    return require(`./${engine}.js`).open({ deviceScaleFactor, query, args, width, setUp, emulate, dir, file });
  }
  fs.mkdirSync(workDir, { recursive: true });
  const root = path.resolve(dir);
  const server = file ? null : await serve(root);
  const { browser, close: closeBrowser } = await launch({ args });
  const page = await browser.newPage();
  const messages = [];
  page.on("pageerror", (e) => messages.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => messages.push(`request failed: ${r.url()}`));
  await page.setViewport({ width, height: 850, deviceScaleFactor });
  // The same viewport through the page's own session, whose captures it sets.
  const cdp = await page.createCDPSession();
  captureSessions.set(page, cdp);
  // The console through that session too: puppeteer's own console events
  // miss lines that a page writes while its document is still being parsed.
  const kind = (level) => (level === "warning" ? "warn" : level);
  cdp.on("Runtime.consoleAPICalled", (e) => {
    const text = e.args.map((a) => ("value" in a ? String(a.value) : a.description || a.unserializableValue || ""));
    messages.push(`${kind(e.type)}: ${text.join(" ")}`);
  });
  cdp.on("Log.entryAdded", ({ entry }) => messages.push(`${kind(entry.level)}: ${entry.text}`));
  await cdp.send("Runtime.enable");
  await cdp.send("Log.enable");
  await cdp.send("Emulation.setDeviceMetricsOverride", { width, height: 850, deviceScaleFactor, mobile: false });
  if (emulate) await emulate(cdp);
  if (setUp) await page.evaluateOnNewDocument(setUp);
  const url = file ? require("node:url").pathToFileURL(path.join(root, "index.html")).href : server.url;
  await page.goto(url + query, { waitUntil: "load" });
  return {
    page,
    cdp,
    messages,
    touch: (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points }),
    async close() {
      await closeBrowser();
      if (server) server.close();
    },
  };
}

// Resolves when `fn` (run in the page with `arg`) returns a truthy value,
// polled at every animation frame; fails after the patience.
async function until(page, fn, arg, what) {
  try {
    return await page.waitForFunction(fn, { timeout: patienceMs, polling: "raf" }, arg);
  } catch (e) {
    throw new Error(`gave up waiting for ${what}: ${e.message}`);
  }
}

// Resolves once the console messages collected have a line matching each
// pattern (they arrive from the browser a little after the page wrote
// them); fails after the patience.
async function consoleShows(messages, patterns) {
  const end = Date.now() + patienceMs;
  while (!patterns.every((p) => messages.some((line) => p.test(line)))) {
    if (Date.now() > end) throw new Error(`gave up waiting for the console: ${messages.join(" | ")}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Waits until the program has drawn `count` more frames, for as long as it
// draws: only a whole patience without a new frame gives up.
async function frames(page, count) {
  let seen = await page.evaluate(() => swarm.frames());
  const target = seen + count;
  while (seen < target) {
    await until(page, (n) => swarm.frames() > n, seen, `a frame after frame ${seen} (${count} frames awaited)`);
    seen = await page.evaluate(() => swarm.frames());
  }
}

// Waits until the pointer hook reads (x, y), drawing-area pixels; resolves
// to true.
async function pointerReads(page, x, y, what = `the pointer at ${x}, ${y}`) {
  const read = await until(page, ([x, y]) => swarm.mouseX() === x && swarm.mouseY() === y, [x, y], what);
  return read.jsonValue();
}

// The hooks read the program only once its runtime is up.
async function started(page) {
  await until(
    page,
    () => typeof Module === "object" && Module.calledRun && swarm.frames() >= 2,
    null,
    "the first frames"
  );
}

// The drawing area's pixels (rows top down) as glReadPixels reads them at
// the end of the next frame: {frame, width, height, rgba}. `before` runs in
// the page just before the read is asked for.
async function readPixels(page, rect, before) {
  const r = rect || (await page.evaluate(() => ({ x: 0, y: 0, width: swarm.width(), height: swarm.height() })));
  const got = await page.evaluate(async ({ x, y, width, height }, before) => {
    if (before) new Function(`(${before})()`)();
    const { frame, data } = await swarm.readPixels(x, y, width, height);
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { frame, base64: btoa(text) };
  }, r, before ? before.toString() : null);
  return { frame: got.frame, width: r.width, height: r.height, rgba: Buffer.from(got.base64, "base64") };
}

// The canvas's position in the page, in CSS pixels.
async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
}

// Moves the pointer to (x, y) CSS pixels from the canvas's top-left corner.
async function pointTo(page, x, y) {
  const box = await canvasBox(page);
  await page.mouse.move(box.left + x, box.top + y);
}

// The canvas as the browser shows it, in device pixels, decoded: {width,
// height, rgba}. Taken through the page's CDP session of open(): a device
// that session emulates applies to what it captures, not to puppeteer's own.
// Another engine's page names its own way in canvasCaptures: a function of
// the canvas's box to a PNG.
const captureSessions = new WeakMap();
const canvasCaptures = new WeakMap();
async function screenshot(page, file) {
  const box = await canvasBox(page);
  if (canvasCaptures.has(page)) {
    const png = await canvasCaptures.get(page)(box);
    if (file) savePng(file, png);
    return decodePng(png);
  }
  if (!captureSessions.has(page)) captureSessions.set(page, await page.createCDPSession());
  // The clip in whole CSS pixels, a pixel wider and taller than the canvas:
  // Chromium 150 cuts a fractional clip to whole CSS pixels, which at a
  // ratio such as 1.5 or 3 leaves the capture a device pixel short. The
  // canvas's device pixels are then cut out of it.
  const k = await page.evaluate(() => devicePixelRatio);
  const clip = { x: Math.floor(box.left), y: Math.floor(box.top) };
  clip.width = Math.ceil(box.left + box.width) + 1 - clip.x;
  clip.height = Math.ceil(box.top + box.height) + 1 - clip.y;
  const { data } = await captureSessions.get(page).send("Page.captureScreenshot", {
    format: "png",
    clip: { ...clip, scale: 1 },
  });
  const image = crop(decodePng(Buffer.from(data, "base64")), {
    left: Math.round((box.left - clip.x) * k),
    top: Math.round((box.top - clip.y) * k),
    width: Math.round(box.width * k),
    height: Math.round(box.height * k),
  });
  if (file) savePng(file, encodePng(image));
  return image;
}

// The rectangle `r` (device pixels) of a decoded image.
function crop({ width, height, rgba }, r) {
  if (r.left + r.width > width || r.top + r.height > height) {
    throw new Error(`a capture of ${width} x ${height} has no ${JSON.stringify(r)}`);
  }
  const out = Buffer.alloc(r.width * r.height * 4);
  for (let y = 0; y < r.height; ++y) {
    const from = ((r.top + y) * width + r.left) * 4;
    rgba.copy(out, y * r.width * 4, from, from + r.width * 4);
  }
  return { width: r.width, height: r.height, rgba: out };
}

// Captures go to the work directory's captures/, for a person to look at.
function capturePath(name) {
  const dir = path.join(workDir, "captures");
  fs.mkdirSync(dir, { recursive: true });
  return path.join(dir, `${name}.png`);
}

function savePng(file, png) {
  fs.writeFileSync(file, png);
}

// An RGBA image as an 8-bit RGB PNG.
function encodePng({ width, height, rgba }) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const s = (y * width + x) * 4;
      rgba.copy(raw, y * (width * 3 + 1) + 1 + x * 3, s, s + 3);
    }
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

function crc32(data) {
  let c = ~0;
  for (const byte of data) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

// Decodes the 8-bit RGB or RGBA, non-interlaced PNG that Chromium writes.
function decodePng(png) {
  let pos = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (pos < png.length) {
    const length = png.readUInt32BE(pos);
    const type = png.toString("latin1", pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0 || (data[9] !== 2 && data[9] !== 6)) {
        throw new Error("a PNG of a kind not decoded here");
      }
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      idat.push(data);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = v & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rows.copy(rgba, i * 4, i * channels, i * channels + 3);
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// Runs `fn` on a freshly opened page and closes it, whatever happens. Unless
// `console` is given, the page must have written nothing to its console.
async function withPage(options, fn) {
  const session = await open(options);
  try {
    await fn(session);
    if (session.readConsole) await session.readConsole();
    if (!options.console) {
      require("node:assert").deepStrictEqual(session.messages, [], "the page's console");
    }
  } finally {
    await session.close();
  }
}

// The number of lit pixels (not pure black) in an RGBA image.
function litPixels({ rgba }) {
  let lit = 0;
  for (let i = 0; i < rgba.length; i += 4) lit += rgba[i] | rgba[i + 1] | rgba[i + 2] ? 1 : 0;
  return lit;
}

// The frame's resize handle is drawn over this many CSS pixels of the
// canvas's bottom-right corner.
const handle = 20;

// Whether two images have the same RGB, leaving out a bottom-right square
// of `corner` pixels (where a screenshot shows the resize handle).
function sameRgb(a, b, corner = 0) {
  if (a.width !== b.width || a.height !== b.height) return false;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (x >= a.width - corner && y >= a.height - corner) continue;
      const i = (y * a.width + x) * 4;
      if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
        return false;
      }
    }
  }
  return true;
}

function saveImage(name, image) {
  savePng(capturePath(name), encodePng(image));
}

// Test options that skip a case in an engine that cannot run it, with the
// reason: `reasons` maps an engine's name to why.
function exempt(reasons) {
  return reasons[engine] ? { skip: `${engine}: ${reasons[engine]}` } : {};
}

module.exports = {
  engine,
  exempt,
  pageDir,
  workDir,
  canvasCaptures,
  open,
  withPage,
  launch,
  serve,
  until,
  consoleShows,
  frames,
  pointerReads,
  started,
  readPixels,
  canvasBox,
  pointTo,
  screenshot,
  capturePath,
  saveImage,
  encodePng,
  decodePng,
  litPixels,
  sameRgb,
  handle,
  patienceMs,
};
