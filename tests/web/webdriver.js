// A small W3C WebDriver client: JSON over HTTP with node's fetch. Every
// command is bounded by a time limit, since a driver whose browser lost its
// display answers nothing, ever.
"use strict";

class WebDriverError extends Error {}

// Sends one command to the driver at `base` and resolves to its value.
async function command(base, method, route, body, limitMs) {
  let response;
  try {
    response = await fetch(base + route, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(limitMs),
    });
  } catch (e) {
    throw new WebDriverError(`${method} ${route}: no answer from the driver (${e.message})`);
  }
  const reply = await response.json().catch(() => ({ value: {} }));
  if (!response.ok) {
    const { error, message } = reply.value || {};
    throw new WebDriverError(`${method} ${route}: ${error}: ${message}`);
  }
  return reply.value;
}

// A session of the driver at `base` with `capabilities`.
async function newSession(base, capabilities, limitMs) {
  const { sessionId } = await command(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } }, limitMs);
  const route = `/session/${sessionId}`;
  const send = (method, path, body) => command(base, method, route + path, body, limitMs);
  return {
    id: sessionId,
    navigate: (url) => send("POST", "/url", { url }),
    // Runs `fn` (a function or its source) in the page with `args` and
    // resolves to what it returns or resolves to.
    execute: (fn, ...args) =>
      send("POST", "/execute/async", {
        script:
          `const done = arguments[arguments.length - 1];` +
          `Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))` +
          `.then((v) => done({ value: v === undefined ? null : v }), (e) => done({ error: String(e && e.message || e) }));`,
        args,
      }).then((r) => {
        if (r && "error" in r) throw new WebDriverError(`in the page: ${r.error}`);
        return r.value;
      }),
    // The viewport as a PNG.
    viewportShot: () => send("GET", "/screenshot").then((b) => Buffer.from(b, "base64")),
    setWindowRect: (rect) => send("POST", "/window/rect", rect),
    perform: (actions) => send("POST", "/actions", { actions }),
    release: () => send("DELETE", "/actions"),
    close: () => send("DELETE", ""),
  };
}

// Resolves once the driver at `base` reports itself ready; fails after
// `limitMs`.
async function ready(base, limitMs) {
  const end = Date.now() + limitMs;
  for (;;) {
    try {
      const status = await command(base, "GET", "/status", undefined, 2000);
      if (status && status.ready) return;
    } catch (e) {
      if (Date.now() > end) throw new WebDriverError(`the driver at ${base} never became ready: ${e.message}`);
    }
    if (Date.now() > end) throw new WebDriverError(`the driver at ${base} never became ready`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Touches as W3C pointer actions of pointerType "touch", one input source a
// finger, for a touch(type, points) of CDP's shape: "touchStart" puts the
// fingers of `points` ({id, x, y} in viewport CSS pixels, id 0 when left
// out) down, "touchMove" moves them, "touchEnd" lifts them (all fingers
// when `points` is empty). Positions are whole pixels, as the protocols
// take them. The driver keeps each source's state between two calls.
function fingers() {
  const down = new Set();
  const at = (x, y) => ({ type: "pointerMove", origin: "viewport", x: Math.round(x), y: Math.round(y), duration: 0 });
  return (type, points) => {
    const lifted = type === "touchEnd" && points.length === 0 ? [...down].map((id) => ({ id })) : points;
    return lifted.map((p) => {
      const id = p.id || 0;
      let actions;
      if (type === "touchStart") {
        down.add(id);
        actions = [at(p.x, p.y), { type: "pointerDown", button: 0 }];
      } else if (type === "touchMove") {
        actions = [at(p.x, p.y)];
      } else {
        down.delete(id);
        actions = [{ type: "pointerUp", button: 0 }];
      }
      return { type: "pointer", id: `finger${id}`, parameters: { pointerType: "touch" }, actions };
    });
  };
}

module.exports = { newSession, ready, fingers, WebDriverError };
