// The page's frame in headless Chromium with its frame-rate limit off,
// against a batched WebGL scene in the same page: the squares the swarm drew
// in one buffer each frame, drawn with one drawArrays on a second canvas of
// the same size and kind (the swarm's context attributes, its depth buffer
// too). The swarm's uploads of one round's worth of frames are kept first;
// then in interleaved rounds the swarm runs, and its animation frames are
// held while the batched scene draws those frames again. Every timed frame is finished before
// the next (a read of one pixel), so that the times are of drawing, not of
// Chromium queueing frames for its GPU process. Before timing, a batched
// frame is checked to give the swarm's pixels. Prints frames per second of
// each and their ratio.
// Usage: node page_bench.js [--warmup N] [--frames N] [--rounds N]
"use strict";

const path = require("node:path");
const web = require(path.join(__dirname, "..", "..", "tests", "web", "page.js"));

const option = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const warmup = option("warmup", 120);
const frames = option("frames", 600);
// Rounds alternate the two canvases' places (see swapPlaces), so an even count.
const rounds = option("rounds", 6);

// Set up in the page before its scripts: the swarm's animation frames can
// be held (benchHold, benchRelease) while the batched scene runs on the
// browser's own requestAnimationFrame (benchFrame), and the vertices of the
// next upload are kept when asked, for the batched scene.
function benchHooks() {
  const frame = window.requestAnimationFrame.bind(window);
  const held = [];
  let holding = false;
  window.benchFrame = frame;
  window.requestAnimationFrame = (f) => (holding ? (held.push(f), 0) : frame(f));
  window.benchHold = () => { holding = true; };
  window.benchRelease = () => { holding = false; held.splice(0).forEach(frame); };
  // record: the next upload is kept in vertices. recording: every upload
  // is copied into store, allocated beforehand (nothing allocated while the
  // swarm is timed but a view), one slot of `slot` floats per frame.
  window.benchUploads = { record: false, vertices: null, recording: false, store: null, slot: 0, lengths: [] };
  const bufferSubData = WebGLRenderingContext.prototype.bufferSubData;
  WebGLRenderingContext.prototype.bufferSubData = function (target, offset, data, ...rest) {
    const u = window.benchUploads;
    if (u.record) {
      // The bytes of the upload, as the floats they are.
      u.record = false;
      u.vertices = new Float32Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
    }
    if (u.recording && u.lengths.length * u.slot < u.store.length) {
      const floats = new Float32Array(data.buffer, data.byteOffset, data.byteLength >> 2);
      u.store.set(floats.subarray(0, u.slot), u.lengths.length * u.slot);
      u.lengths.push(Math.min(floats.length, u.slot));
    }
    return bufferSubData.call(this, target, offset, data, ...rest);
  };
}

// In the page: the batched scene on a second canvas beside the first, and
// a timer of animation frames.
function setUpBatched() {
  const vertices = window.benchUploads.vertices;
  // In a frame of its own like the swarm's (with its resize handle).
  const swarmCanvas = document.getElementById("canvas");
  const frame = document.createElement("div");
  frame.style.cssText = "position: absolute; left: 1050px; top: 0; margin: 8px; width: 1024px; " +
    "height: 768px; resize: both; overflow: hidden";
  const canvas = document.createElement("canvas");
  canvas.style.cssText = "display: block; width: 100%; height: 100%";
  canvas.width = 1024;
  canvas.height = 768;
  frame.appendChild(canvas);
  document.body.appendChild(frame);
  window.benchBatchedFrame = frame;
  // A context of the same kind as the swarm's.
  const gl = canvas.getContext("webgl", swarmCanvas.getContext("webgl").getContextAttributes());
  const shader = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    // The swarm's own arithmetic, so that vertices land on the same pixels.
    "attribute vec2 p; uniform vec2 s; void main() {" +
    " gl_Position = vec4(p.x * 2.0 / s.x - 1.0, 1.0 - p.y * 2.0 / s.y, 0.0, 1.0); }"));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }"));
  gl.linkProgram(program);
  gl.useProgram(program);
  // Positions only: the swarm's vertices are x, y, r, g, b, a, one colour.
  const positionsOf = (v) => {
    const p = new Float32Array((v.length / 6) * 2);
    for (let i = 0; i < p.length / 2; ++i) p.set(v.subarray(i * 6, i * 6 + 2), i * 2);
    return p;
  };
  let scene = [positionsOf(vertices)];
  let next = 0;
  // The frames the swarm drew while recording, to be drawn again in order.
  const u = window.benchUploads;
  u.slot = vertices.length;
  window.benchRecord = (frames) => {
    if (!u.store || u.store.length < frames * u.slot) u.store = new Float32Array(frames * u.slot);
    u.lengths = [];
    u.recording = true;
  };
  window.benchReplay = () => {
    u.recording = false;
    scene = u.lengths.map((n, i) => positionsOf(u.store.subarray(i * u.slot, i * u.slot + n)));
    next = 0;
  };
  gl.uniform4f(gl.getUniformLocation(program, "c"), vertices[2], vertices[3], vertices[4], vertices[5]);
  gl.uniform2f(gl.getUniformLocation(program, "s"), 1024, 768);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, 1024 * 6 * 8, gl.DYNAMIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.bindAttribLocation(program, 0, "p");
  gl.vertexAttribPointer(gl.getAttribLocation(program, "p"), 2, gl.FLOAT, false, 0, 0);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.clearColor(0, 0, 0, 1);
  // One frame: clear, the squares uploaded, one draw.
  window.benchBatched = () => {
    const positions = scene[next];
    next = (next + 1) % scene.length;
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, positions);
    gl.drawArrays(gl.TRIANGLES, 0, positions.length / 2);
  };
  // The frame's pixels, rows top down, as base64.
  window.benchBatchedPixels = () => {
    window.benchBatched();
    const rows = new Uint8Array(1024 * 768 * 4);
    gl.readPixels(0, 0, 1024, 768, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    let text = "";
    for (let y = 767; y >= 0; --y) text += String.fromCharCode.apply(null, rows.subarray(y * 4096, (y + 1) * 4096));
    return btoa(text);
  };
  // A read of one pixel waits until the context has drawn what it was
  // given: each timed frame is finished before the next one starts.
  const pixel = new Uint8Array(4);
  const finish = (context) => context.readPixels(0, 0, 1, 1, context.RGBA, context.UNSIGNED_BYTE, pixel);
  const swarmContext = document.getElementById("canvas").getContext("webgl");
  // Milliseconds over n animation frames of the swarm, or of the batched
  // scene, each frame finished.
  window.benchTime = (n, scene) => new Promise((done) => {
    let i = 0;
    let start = 0;
    const frame = () => {
      if (i === 0) start = performance.now();
      if (scene === "batched") window.benchBatched();
      finish(scene === "batched" ? gl : swarmContext);
      if (i++ === n) {
        done(performance.now() - start);
        return;
      }
      window.benchFrame(frame);
    };
    window.benchFrame(frame);
  });
}

// Swaps the places of the swarm's frame and the batched one. Where a canvas
// sits on the page changes what its frames cost in Chromium (the left one
// measured 10-15 % slower either way round), so each scene is timed in both
// places, in alternate rounds.
function swapPlaces() {
  const swarmFrame = document.getElementById("frame");
  const batchedFrame = window.benchBatchedFrame;
  if (!swarmFrame.dataset.placed) {
    swarmFrame.style.cssText += "; position: absolute; left: 0; top: 0";
    swarmFrame.dataset.placed = "1";
  }
  const left = swarmFrame.style.left;
  swarmFrame.style.left = batchedFrame.style.left;
  batchedFrame.style.left = left;
}

const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const line = (scene, ms) => `frame ${scene} (chromium): ${(1000 / ms).toFixed(1)} frames/s (${ms.toFixed(2)} ms/frame)`;

async function bench(page) {
  await web.started(page);
  await web.pointTo(page, 512, 384);
  await web.frames(page, warmup);
  // One frame of the swarm, its pixels and its vertices; the batched scene
  // draws those vertices and must give the same pixels.
  // (Asked for in one task, so that both come from the next frame.)
  const swarmFrame = await web.readPixels(page, { x: 0, y: 0, width: 1024, height: 768 }, () => {
    window.benchUploads.record = true;
  });
  await page.evaluate(() => window.benchHold());
  await page.evaluate(setUpBatched);
  const batched = Buffer.from(await page.evaluate(() => window.benchBatchedPixels()), "base64");
  let differ = 0;
  for (let i = 0; i < batched.length; i += 4) {
    differ += [0, 1, 2].some((c) => batched[i + c] !== swarmFrame.rgba[i + c]) ? 1 : 0;
  }
  // SWARM_BENCH_SAVE=1 keeps both frames under the work directory's captures.
  if (process.env.SWARM_BENCH_SAVE) {
    web.saveImage("bench-swarm", swarmFrame);
    web.saveImage("bench-batched", { width: 1024, height: 768, rgba: batched });
    await page.screenshot({ path: web.capturePath("bench-page") });
  }
  if (differ) throw new Error(`the batched frame differs from the swarm's in ${differ} pixels`);
  if (web.litPixels(swarmFrame) < 1024 * 768 * 0.3) throw new Error("the swarm's frame is nearly black");
  // The frames the batched scene draws again: as many as a round, drawn by
  // the swarm now and kept (keeping them costs the swarm about 4 ms a frame,
  // so this pass is not timed).
  await page.evaluate(async (n) => {
    window.benchRecord(n + 2);
    window.benchRelease();
    await window.benchTime(n, "swarm");
    window.benchHold();
    window.benchReplay();
  }, frames);
  await page.evaluate((n) => window.benchTime(n, "batched"), warmup);

  const swarmMs = [];
  const batchedMs = [];
  for (let r = 0; r < rounds; ++r) {
    if (r > 0) await page.evaluate(swapPlaces);
    const [ms, drawn] = await page.evaluate(async (n) => {
      const first = swarm.frames();
      window.benchRelease();
      const ms = await window.benchTime(n, "swarm");
      window.benchHold();
      return [ms, swarm.frames() - first];
    }, frames);
    if (Math.abs(drawn - frames) > 2) throw new Error(`the swarm drew ${drawn} frames in ${frames} animation frames`);
    swarmMs.push(ms / frames);
    batchedMs.push((await page.evaluate((n) => window.benchTime(n, "batched"), frames)) / frames);
  }
  // The median of each place's rounds, the two places weighed alike.
  const placed = (v) => (median(v.filter((_, r) => r % 2 === 0)) + median(v.filter((_, r) => r % 2 === 1))) / 2;
  const s = placed(swarmMs);
  const b = placed(batchedMs);
  console.log(line("swarm", s));
  console.log(line("batched", b));
  console.log(`ratio swarm/batched (chromium): ${(s / b).toFixed(3)}`);
}

(async () => {
  const session = await web.open({
    args: ["--disable-frame-rate-limit", "--disable-gpu-vsync"],
    width: 2100,
    setUp: benchHooks,
  });
  try {
    await bench(session.page);
    if (session.messages.length) throw new Error(`the page wrote: ${session.messages.join("; ")}`);
  } finally {
    await session.close();
  }
})().catch((e) => {
  console.error(`page benchmark: ${e.message}`);
  process.exit(1);
});
