// The page in Debian's Firefox ESR, headless, driven by the same pinned
// puppeteer-core over WebDriver BiDi. Headless Firefox has WebGL (llvmpipe)
// only where DISPLAY names an X server, so each run starts an Xvfb of its
// own; a device pixel ratio is a preference of the profile.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const url = require("node:url");
const puppeteer = require("puppeteer-core");
const { endWithTest, startDisplay } = require("./display.js");
const { fingers } = require("./webdriver.js");

const firefox = process.env.SWARM_FIREFOX || "/usr/bin/firefox-esr";

// Nothing reaches outside the machine: every address but 127.0.0.1 goes to
// a proxy that is not there, and the experiments and updates are off.
const quietPrefs = {
  "network.proxy.type": 1,
  "network.proxy.http": "127.0.0.1",
  "network.proxy.http_port": 9,
  "network.proxy.ssl": "127.0.0.1",
  "network.proxy.ssl_port": 9,
  "network.proxy.no_proxies_on": "127.0.0.1",
  "messaging-system.rsexperimentloader.enabled": false,
  "app.update.auto": false,
  "app.normandy.enabled": false,
  "datareporting.policy.dataSubmissionEnabled": false,
  "toolkit.telemetry.enabled": false,
};

async function open({ deviceScaleFactor = 1, query = "", args = [], width = 1100, setUp, emulate, dir, file } = {}) {
  const web = require("./page.js");
  if (emulate) throw new Error("Firefox has no CDP to emulate a device with");
  if (args.length) throw new Error("Chromium's command-line switches are not Firefox's");
  const root = path.resolve(dir || web.pageDir);
  fs.mkdirSync(web.workDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(web.workDir, "firefox-"));
  const home = path.join(profile, "home");
  fs.mkdirSync(home);
  const stops = [];
  const close = async () => {
    for (const stop of stops.reverse()) await stop().catch(() => {});
    // The browser's helper processes may still be writing as they end.
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  };
  try {
    const display = await startDisplay(web.patienceMs);
    stops.push(display.stop);
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: firefox,
      headless: true,
      userDataDir: path.join(profile, "profile"),
      timeout: web.patienceMs,
      protocolTimeout: web.patienceMs,
      extraPrefsFirefox: { ...quietPrefs, "layout.css.devPixelsPerPx": String(deviceScaleFactor) },
      env: { ...process.env, DISPLAY: display.display, HOME: home, XDG_CONFIG_HOME: path.join(home, ".config"),
             XDG_CACHE_HOME: path.join(home, ".cache") },
    });
    // puppeteer ends Firefox when the test's process exits, not when it is
    // killed; this ends it then too.
    const watch = endWithTest(browser.process().pid);
    stops.push(watch.stop);
    stops.push(() => browser.close());
    const page = await browser.newPage();
    await page.setViewport({ width, height: 850 });
    // Judged only with WebGL: without it the page would show its no-WebGL line.
    const gl = await page.evaluate(() => {
      const context = document.createElement("canvas").getContext("webgl");
      return context ? context.getParameter(context.VERSION) : null;
    });
    if (!gl) throw new Error(`Firefox has no WebGL on display ${display.display}: no page judged`);
    const server = file ? null : await web.serve(root);
    if (server) stops.push(async () => server.close());
    const messages = [];
    const kind = (type) => (type === "warning" ? "warn" : type);
    page.on("console", (m) => messages.push(`${kind(m.type())}: ${m.text()}`));
    page.on("pageerror", (e) => messages.push(`page error: ${e.message}`));
    page.on("requestfailed", (r) => messages.push(`request failed: ${r.url()}`));
    web.canvasCaptures.set(page, (clip) => page.screenshot({ clip: { x: clip.left, y: clip.top, width: clip.width, height: clip.height } }));
    if (setUp) await page.evaluateOnNewDocument(setUp);
    const target = file ? url.pathToFileURL(path.join(root, "index.html")).href : server.url;
    await page.goto(target + query, { waitUntil: "load", timeout: web.patienceMs });
    // Fingers through raw BiDi actions: puppeteer's touchscreen sends an
    // altitudeAngle that this Firefox refuses (NS_ERROR_ILLEGAL_VALUE).
    const touchActions = fingers();
    const touch = (type, points) => page.mainFrame().browsingContext.performActions(touchActions(type, points));
    return { page, messages, touch, close };
  } catch (e) {
    await close();
    throw e;
  }
}

module.exports = { open };
