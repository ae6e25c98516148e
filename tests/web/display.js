// An X display of the test's own (Xvfb on a free display number), and
// helper processes that end with the test: each runs under a shell that
// stops it when the test's pipe to that shell closes, which happens however
// the test ends (a failure, a timeout's kill, even SIGKILL).
"use strict";

const { spawn } = require("node:child_process");
const path = require("node:path");

const xvfbServer = path.join(__dirname, "..", "..", "scripts", "xvfb-server.sh");

// Runs `command` with `args` under such a shell; `fd3` passes a pipe as the
// command's descriptor 3. Resolves to {child, stop()}, the shell's child.
function guarded(command, args, { env = process.env, fd3 = false, stderr = "ignore" } = {}) {
  const quoted = [command, ...args].map((a) => `'${String(a).replace(/'/g, "'\\''")}'`).join(" ");
  const child = spawn("sh", ["-c", `${quoted} <&- & pid=$!; trap 'kill $pid' TERM; read _; kill $pid; wait $pid`], {
    env,
    stdio: ["pipe", "ignore", stderr, ...(fd3 ? ["pipe"] : [])],
  });
  const ended = new Promise((resolve) => child.once("exit", resolve));
  return {
    child,
    ended,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.stdin.end();
      await ended;
    },
  };
}

// Ends the process `pid` (one started by a library, a browser say) when
// the test ends without ending it; stop() when it has ended it.
function endWithTest(pid) {
  const watcher = spawn("sh", ["-c", `read _; kill ${Number(pid)} 2>/dev/null`], { stdio: ["pipe", "ignore", "ignore"] });
  return {
    async stop() {
      const ended = new Promise((resolve) => watcher.once("exit", resolve));
      if (watcher.exitCode === null && watcher.signalCode === null) watcher.kill();
      await ended;
    },
  };
}

// A private Xvfb, started as every one here is (scripts/xvfb-server.sh: 24
// bits, which GLX needs, on a free display number). Resolves to
// {display: ":N", stop()}.
async function startDisplay(patienceMs) {
  const server = guarded(xvfbServer, [], { fd3: true });
  let text = "";
  const number = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("Xvfb gave no display number")), patienceMs);
    server.child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (/\n/.test(text)) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    server.child.once("exit", () => reject(new Error("Xvfb ended before it was ready")));
  });
  return { display: `:${number}`, stop: () => server.stop() };
}

module.exports = { guarded, endWithTest, startDisplay };
