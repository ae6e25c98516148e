// make web-package: a ZIP of what the page needs and nothing else (the page,
// its script and the licence), which, unpacked anywhere, runs from disk and
// from a static file server.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const web = require("./page.js");

const zipFile = process.env.SWARM_PAGE_PACKAGE;
const licence = path.join(__dirname, "..", "..", "LICENSE");

// The entries of a ZIP from its central directory: [{name, data}], stored
// or deflated.
function readZip(file) {
  const zip = fs.readFileSync(file);
  const end = zip.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, "no end of central directory");
  const count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const entries = [];
  for (let i = 0; i < count; ++i) {
    assert.strictEqual(zip.readUInt32LE(at), 0x02014b50, "a central directory entry");
    const method = zip.readUInt16LE(at + 10);
    const packedSize = zip.readUInt32LE(at + 20);
    const size = zip.readUInt32LE(at + 24);
    const nameLength = zip.readUInt16LE(at + 28);
    const extra = zip.readUInt16LE(at + 30);
    const comment = zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.toString("utf8", at + 46, at + 46 + nameLength);
    const start = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const packed = zip.subarray(start, start + packedSize);
    assert.ok(method === 0 || method === 8, `${name}: packing method ${method}`);
    const data = method === 8 ? zlib.inflateRawSync(packed) : packed;
    assert.strictEqual(data.length, size, `${name}: size`);
    entries.push({ name, data });
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

test("the ZIP holds index.html, swarm.js and LICENSE, as built", () => {
  assert.match(path.basename(zipFile), /^swarm-web-\d+\.\d+\.\d+\.zip$/);
  const entries = readZip(zipFile);
  assert.deepStrictEqual(entries.map((e) => e.name).sort(), ["LICENSE", "index.html", "swarm.js"]);
  const built = process.env.SWARM_PAGE_DIR;
  const expected = { "index.html": path.join(built, "index.html"), "swarm.js": path.join(built, "swarm.js"), LICENSE: licence };
  for (const e of entries) assert.ok(e.data.equals(fs.readFileSync(expected[e.name])), `${e.name} differs`);
});

// Unpacked into a folder of its own, somewhere the build never was.
function unpacked(name) {
  const dir = path.join(process.env.SWARM_PAGE_WORK, `unpacked-${name}`, "swarm");
  fs.rmSync(path.dirname(dir), { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const e of readZip(zipFile)) fs.writeFileSync(path.join(dir, e.name), e.data);
  return dir;
}

for (const file of [true, false]) {
  test(`unpacked, the page runs ${file ? "from disk" : "from a static server"}`, () =>
    web.withPage({ dir: unpacked(file ? "disk" : "served"), file }, async ({ page }) => {
      await web.started(page);
      const first = await web.readPixels(page);
      await web.pointTo(page, 300, 200);
      await web.frames(page, 10);
      const later = await web.readPixels(page);
      assert.ok(web.litPixels(later) > later.width * later.height * 0.3, "no swarm drawn");
      assert.ok(!web.sameRgb(first, later), "the swarm did not move toward the pointer");
    }));
}
