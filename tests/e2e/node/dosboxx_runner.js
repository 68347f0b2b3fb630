// Runs DOSBox-X (the WebAssembly build of the npm package "emulators") in
// node for dosboxx_session.py. One JSON request per line on standard input,
// one JSON answer per line on standard output:
//   {"op":"start","conf":TEXT,"files":[[DOSNAME,HOSTPATH],...]}
//   {"op":"shot","out":HOSTPATH}          RGB bytes to the file; answers width, height
//   {"op":"keys","keys":[[CODE,...],...]} each group held together, then released
//   {"op":"files"}                        names and sizes on drive C:
//   {"op":"read","name":DOSNAME,"out":HOSTPATH}
//   {"op":"exit"}
// An emulator fault ends the process; the Python side sees the pipe close.
"use strict";
const fs = require("fs");
const path = require("path");
const readline = require("readline");
// Standard output carries the answers: the emulator's own messages go to
// standard error (the session's log).
const answer = process.stdout.write.bind(process.stdout);
console.log = console.info = console.warn = (...args) => process.stderr.write(args.join(" ") + "\n");
require("emulators");

// screenshot() builds one of these; node has no ImageData of its own.
global.ImageData = class { constructor(data, width, height) { Object.assign(this, {data, width, height}); } };
emulators.pathPrefix = path.join(path.dirname(require.resolve("emulators")), "/");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let ci = null;

// Walks the tree of drive C: into {DOSNAME: size}.
function flatten(node, prefix, out) {
  for (const n of node.nodes || []) {
    const name = prefix + n.name;
    if (n.nodes) flatten(n, name + "/", out);
    else if (!name.startsWith(".jsdos/")) out[name.toUpperCase()] = n.size;
  }
  return out;
}

const ops = {
  async start(req) {
    const files = req.files.map(([name, host]) => ({path: name, contents: fs.readFileSync(host)}));
    ci = await emulators.dosboxXNode([{dosboxConf: req.conf, jsdosConf: {version: "8"}}, ...files]);
    return {};
  },
  async shot(req) {
    const im = await ci.screenshot();
    const rgba = Buffer.from(im.data.buffer, im.data.byteOffset, im.data.byteLength);
    const rgb = Buffer.alloc(im.width * im.height * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgba.copy(rgb, j, i, i + 3);
    fs.writeFileSync(req.out, rgb);
    return {width: im.width, height: im.height};
  },
  async keys(req) {
    // The emulator polls its keyboard between frames: hold each key a while.
    for (const group of req.keys) {
      for (const code of group) ci.sendKeyEvent(code, true);
      await sleep(60);
      for (const code of group.slice().reverse()) ci.sendKeyEvent(code, false);
      await sleep(150);
    }
    return {};
  },
  async files() {
    return {files: flatten(await ci.fsTree(), "", {})};
  },
  async read(req) {
    // Only names that exist: a failed read leaves the name unreadable.
    fs.writeFileSync(req.out, Buffer.from(await ci.fsReadFile(req.name)));
    return {};
  },
  async exit() {
    if (ci) await ci.exit();
    setImmediate(() => process.exit(0));
    return {};
  },
};

const lines = readline.createInterface({input: process.stdin});
let queue = Promise.resolve();
lines.on("line", (line) => {
  queue = queue.then(async () => {
    const req = JSON.parse(line);
    let reply;
    try {
      reply = Object.assign({ok: true}, await ops[req.op](req));
    } catch (e) {
      reply = {ok: false, error: String(e && e.stack || e)};
    }
    answer(JSON.stringify(reply) + "\n");
  });
});
lines.on("close", () => queue.then(() => process.exit(0)));
