// The page in WebKitGTK's MiniBrowser, driven through WebKitWebDriver with
// the small W3C client of webdriver.js. WebKitGTK has no headless mode, so
// each run starts an Xvfb of its own; GDK_SCALE=2 gives device pixel ratio
// 2. Classic WebDriver has no console access, so the page is run from a copy
// whose <head> begins with a script that keeps what reaches the console
// (and the uncaught errors), read back with every command.
"use strict";

const fs = require("node:fs");
const net = require("node:net");
const path = require("node:path");
const url = require("node:url");
const { startDisplay, guarded } = require("./display.js");
const wd = require("./webdriver.js");

const driver = process.env.SWARM_WEBKIT_DRIVER || "WebKitWebDriver";
// Debian's MiniBrowser, in the library directory of the machine's architecture.
const miniBrowser =
  process.env.SWARM_MINIBROWSER ||
  fs
    .readdirSync("/usr/lib")
    .map((dir) => path.join("/usr/lib", dir, "webkit2gtk-4.1", "MiniBrowser"))
    .find((file) => fs.existsSync(file));
// MiniBrowser's window is this much taller than its page (the toolbar).
const toolbar = 38;

// Runs first in the page: keeps every console line and uncaught error, in
// the form the Chromium tests write them.
function keepConsole() {
  var kept = [];
  window.swarmConsoleKept = kept;
  ["log", "info", "warn", "error", "debug"].forEach(function (kind) {
    var write = console[kind];
    console[kind] = function () {
      kept.push(kind + ": " + Array.prototype.map.call(arguments, String).join(" "));
      return write.apply(console, arguments);
    };
  });
  window.addEventListener("error", function (e) {
    if (e.target === window) kept.push("page error: " + e.message.replace(/^(Uncaught )?\w*Error: /, ""));
  });
  window.addEventListener("unhandledrejection", function (e) {
    kept.push("page error: " + (e.reason && e.reason.message));
  });
}

// A copy of the page in `dir` whose index.html runs keepConsole and then
// `setUp` before anything else.
function instrumentedCopy(dir, workDir, setUp) {
  const copy = fs.mkdtempSync(path.join(workDir, "webkit-page-"));
  for (const name of fs.readdirSync(dir)) {
    const file = path.join(dir, name);
    if (fs.statSync(file).isFile()) fs.copyFileSync(file, path.join(copy, name));
  }
  const first = `<script>(${keepConsole})();${setUp ? `(${setUp})();` : ""}</script>`;
  const index = path.join(copy, "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace(/<head>/i, (head) => head + first));
  return copy;
}

const freePort = () =>
  new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// W3C key values of the keys the tests press.
const keys = { Escape: "\uE00C", ArrowLeft: "\uE012", ArrowRight: "\uE014", ArrowUp: "\uE013", ArrowDown: "\uE015" };

// The subset of puppeteer's Page that the page's tests use, over WebDriver.
function pageOf(session, messages) {
  // Every script returns the console lines kept since the last one too.
  const run = async (fn, ...args) => {
    const { value, kept } = await session.execute(
      `async function (src, args) {
        const value = await new Function("return (" + src + ")")().apply(null, args);
        const lines = window.swarmConsoleKept || [];
        return { value: value === undefined ? null : value, kept: lines.splice(0, lines.length) };
      }`,
      fn.toString(),
      args
    );
    messages.push(...kept);
    return value;
  };
  let pointer = { x: 0, y: 0 };
  const mouse = (actions) =>
    session.perform([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }]);
  const key = (value) =>
    session.perform([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }]);
  return {
    evaluate: run,
    $eval: (selector, fn) =>
      run(
        (selector, src) => new Function("return (" + src + ")")()(document.querySelector(selector)),
        selector,
        fn.toString()
      ),
    // Polls `fn` at every animation frame inside the page, for `timeout` ms.
    async waitForFunction(fn, { timeout }, arg) {
      const value = await run(
        (src, arg, timeout) =>
          new Promise((resolve, reject) => {
            const test = new Function("return (" + src + ")")();
            const end = performance.now() + timeout;
            const poll = () => {
              const v = test(arg);
              if (v) resolve(v);
              else if (performance.now() > end) reject(new Error(`waiting failed: ${timeout}ms exceeded`));
              else requestAnimationFrame(poll);
            };
            poll();
          }),
        fn.toString(),
        arg === undefined ? null : arg,
        timeout
      );
      return { jsonValue: async () => value };
    },
    mouse: {
      async move(x, y) {
        pointer = { x: Math.round(x), y: Math.round(y) };
        await mouse([{ type: "pointerMove", origin: "viewport", ...pointer, duration: 0 }]);
      },
      down: () => mouse([{ type: "pointerDown", button: 0 }]),
      up: () => mouse([{ type: "pointerUp", button: 0 }]),
      wheel: ({ deltaX = 0, deltaY = 0 }) =>
        session.perform([
          { type: "wheel", id: "wheel", actions: [{ type: "scroll", origin: "viewport", ...pointer, deltaX, deltaY }] },
        ]),
    },
    keyboard: { press: (name) => key(keys[name] || name) },
  };
}

async function open({ deviceScaleFactor = 1, query = "", args = [], width = 1100, setUp, emulate, dir, file } = {}) {
  const web = require("./page.js");
  if (!miniBrowser) throw new Error("no MiniBrowser in /usr/lib/*/webkit2gtk-4.1 (Debian's webkit2gtk-driver)");
  if (emulate) throw new Error("WebKit has no CDP to emulate a device with");
  if (args.length) throw new Error("Chromium's command-line switches are not MiniBrowser's");
  fs.mkdirSync(web.workDir, { recursive: true });
  const root = instrumentedCopy(path.resolve(dir || web.pageDir), web.workDir, setUp);
  const home = path.join(root, "home");
  fs.mkdirSync(home);
  const stops = [];
  const close = async () => {
    for (const stop of stops.reverse()) await stop().catch(() => {});
    // The browser's helper processes may still be writing as they end.
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  };
  try {
    const display = await startDisplay(web.patienceMs);
    stops.push(display.stop);
    const port = await freePort();
    const env = {
      ...process.env,
      DISPLAY: display.display,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
      XDG_DATA_HOME: path.join(home, ".local", "share"),
      GDK_SCALE: String(deviceScaleFactor),
      MESA_SHADER_CACHE_DISABLE: "true",
    };
    const server = guarded(driver, [`--port=${port}`, "--host=127.0.0.1"], { env });
    stops.push(server.stop);
    const base = `http://127.0.0.1:${port}`;
    await wd.ready(base, web.patienceMs);
    // A command's answer may wait for a whole wait of the page's.
    const limit = web.patienceMs + 30000;
    const session = await wd.newSession(
      base,
      {
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
        timeouts: { script: limit, pageLoad: web.patienceMs },
      },
      limit
    );
    stops.push(() => session.close());
    await session.setWindowRect({ width, height: 850 + toolbar });
    const messages = [];
    const page = pageOf(session, messages);
    // Judged only with WebGL: without it the page would show its no-WebGL line.
    const gl = await page.evaluate(() => {
      const context = document.createElement("canvas").getContext("webgl");
      return context ? context.getParameter(context.VERSION) : null;
    });
    if (!gl) throw new Error(`WebKit has no WebGL on display ${display.display}: no page judged`);
    const http = file ? null : await web.serve(root);
    if (http) stops.push(async () => http.close());
    // The canvas cut from a capture of the viewport: the driver's capture of
    // the element alone shows its top rows black.
    // Two animation frames first: WebKit paints a page that has drawn
    // nothing yet (one whose run ended at once) only at a later update, and
    // its capture does not wait for one.
    web.canvasCaptures.set(page, async (box) => {
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const shot = web.decodePng(await session.viewportShot());
      const k = deviceScaleFactor;
      const [left, top, w, h] = [box.left, box.top, box.width, box.height].map((v) => Math.round(v * k));
      const rgba = Buffer.alloc(w * h * 4);
      for (let y = 0; y < h; ++y) shot.rgba.copy(rgba, y * w * 4, ((top + y) * shot.width + left) * 4, ((top + y) * shot.width + left + w) * 4);
      return web.encodePng({ width: w, height: h, rgba });
    });
    await session.navigate((file ? url.pathToFileURL(path.join(root, "index.html")).href : http.url) + query);
    return { page, messages, readConsole: () => page.evaluate(() => null), close };
  } catch (e) {
    await close();
    throw e;
  }
}

module.exports = { open };
