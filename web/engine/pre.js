// Runs before emscripten's start-up code in corvanite.js, on the loading
// thread only (a pthread worker gets its memory and settings from it). It
// sizes the memory and the worker pool from the settings the engine will read,
// puts those settings (and, under node, the files they name) into the
// in-memory file system, and connects the input queue: to standard input
// when corvanite.js is run by node, to the host's messages otherwise.

// Debian's emscripten asks fetch() for the wasm file whenever fetch exists,
// which under node 20 cannot load a file path: read it from disk instead.
var fetch = typeof process == "object" && process.versions && process.versions.node ? undefined : globalThis.fetch;

if (!Module["ENVIRONMENT_IS_PTHREAD"]) (function () {
  "use strict";
  var isNode = typeof process == "object" && process.versions && process.versions.node;
  var hosted = !!Module["corvaniteOutput"];  // run by a host (the package's worker), not as a program
  var MB = 1 << 20;
  // The memory cannot exceed this: the runtime's pointers are signed 32 bits.
  var MAX_MEMORY = 2048 * MB - 65536;

  // The settings as the engine reads them: the value of key in section, or undefined.
  function iniValue(text, section, key) {
    var current = "", lines = String(text || "").split(/\r?\n/);
    for (var i = 0; i < lines.length; i++) {
      var line = lines[i].trim();
      if (!line || line[0] == ";" || line[0] == "#") continue;
      var s = /^\[([^\]]*)\]/.exec(line);
      if (s) { current = s[1].trim().toUpperCase(); continue; }
      var eq = line.search(/[=:]/);
      if (eq < 0 || current != section) continue;
      if (line.slice(0, eq).trim().toUpperCase() != key.toUpperCase()) continue;
      return line.slice(eq + 1).replace(/\s[;#].*$/, "").trim().replace(/^"(.*)"$/, "$1");
    }
    return undefined;
  }
  function iniInt(text, section, key, dflt, lo, hi, fallback) {
    var v = iniValue(text, section, key);
    var n = v === undefined ? dflt : (parseInt(v, 10) || 0);
    return n >= lo && n <= hi ? n : fallback;
  }
  function iniBool(text, section, key, dflt) {
    var v = iniValue(text, section, key);
    return v === undefined || v === "" ? dflt : !/^[nN0fF]/.test(v);
  }
  function floorPow2(n) { var p = 1; while (p * 2 <= n) p *= 2; return p; }
  // The bytes of a table of mb megabytes, as the engine sizes it.
  function tableBytes(mb) { return floorPow2(mb >= 4 ? mb * MB : 16 * MB); }

  // What the engine will allocate for these settings, plus the runtime's own.
  function memoryBytes(ini, fileBytes) {
    var threads = iniInt(ini, "ENGINE", "Thread", 2, 1, 24, 1);
    var hashMb = iniInt(ini, "ENGINE", "HashSize", 8192, 1, 8192, 256);
    var pawnMb = iniInt(ini, "ENGINE", "HashPawnSize", 24, 1, 24, -1);
    var tt = tableBytes(hashMb);
    var pawn = 2 * (pawnMb < 0 ? 4 * MB : tableBytes(pawnMb));
    var stacks = threads * 2 * MB + 4 * 256 * 1024 + 8 * MB;
    var fixed = 64 * MB;  // the main stack, data, the engine's spare and the bench's tables
    var total = tt + (threads + 1) * pawn + stacks + fixed + (fileBytes || 0);
    total = Math.ceil(total / 65536) * 65536;
    return total > MAX_MEMORY ? MAX_MEMORY : total;
  }
  Module["corvaniteMemoryBytes"] = memoryBytes;

  var ini = Module["corvaniteIni"];
  var files = Module["corvaniteFiles"] || {};  // path in the engine's file system: bytes
  var fs = isNode ? require("fs") : null, path = isNode ? require("path") : null;
  var workDir = "/";

  // Run by node as a program: the settings of the working folder, else the ones
  // shipped beside corvanite.js, and copies of the book and the tables they name.
  if (isNode && !hosted && ini === undefined) {
    var here = path.join(process.cwd(), "corvanite.ini"), beside = path.join(__dirname, "corvanite.ini");
    var found = [here, beside].filter(function (p) { try { return fs.statSync(p).isFile(); } catch (e) { return false; } })[0];
    ini = found ? fs.readFileSync(found, "utf8") : "";
    var copy = function (p) {
      try {
        var abs = path.resolve(p);
        if (fs.statSync(abs).isFile()) files[abs] = fs.readFileSync(abs);
      } catch (e) { /* the engine reports a missing file itself */ }
    };
    var book = iniValue(ini, "BOOK", "BookFile");
    if (book === undefined) book = "Orrindal_12.9c.bin";
    if (book && iniBool(ini, "BOOK", "Book", true)) copy(book);
    if (iniBool(ini, "TABLEBASE", "Syzygy", true)) {
      var dirs = [iniValue(ini, "TABLEBASE", "dtzPath"), iniValue(ini, "TABLEBASE", "wdlPath"),
                  process.env.RTBZDIR, process.env.RTBWDIR];
      dirs.forEach(function (d) {
        if (!d) return;
        try {
          fs.readdirSync(d).forEach(function (n) { if (/\.rtb[wz]$/.test(n)) copy(path.join(d, n)); });
        } catch (e) { /* likewise */ }
      });
    }
    Module["arguments"] = process.argv.slice(2);
    // The engine's working folder is node's, so that names in the settings
    // mean what they mean to node.
    workDir = process.cwd();
  }
  if (ini === undefined) ini = "";

  var fileBytes = 0;
  Object.keys(files).forEach(function (k) { fileBytes += files[k].length; });
  var threads = iniInt(ini, "ENGINE", "Thread", 2, 1, 24, 1);
  // Every search thread, the timer, the pondering monitor and main itself have
  // a worker waiting, so that no search waits for one to start.
  Module["corvanitePoolSize"] = threads + 3;
  var bytes = Module["corvaniteMemory"] || memoryBytes(ini, fileBytes);
  try {
    Module["wasmMemory"] = new WebAssembly.Memory({ initial: bytes / 65536, maximum: bytes / 65536, shared: true });
  } catch (e) {
    var why = typeof SharedArrayBuffer == "undefined"
        ? "SharedArrayBuffer is not available (the page is not cross-origin isolated)"
        : "the memory of " + Math.round(bytes / MB) + " MB was refused (" + e.message + ")";
    var error = new Error("corvanite: " + why);
    error.corvanite = typeof SharedArrayBuffer == "undefined" ? "isolation" : "memory";
    error.bytes = bytes;
    throw error;
  }

  Module["preRun"] = [].concat(Module["preRun"] || [], function () {
    FS.mkdirTree(workDir);
    FS.chdir(workDir);
    FS.writeFile("corvanite.ini", ini);
    Object.keys(files).forEach(function (k) {
      var slash = k.lastIndexOf("/");
      if (slash > 0) FS.mkdirTree(k.slice(0, slash));
      FS.writeFile(k, files[k]);
    });
  });

  // Hands text to the input queue, keeping what does not fit for later.
  var pending = [], flushing = false, ended = false;
  function pump() {
    flushing = false;
    while (pending.length) {
      var chunk = pending[0];
      var buf = Module["_CorvaniteInputBuffer"]();
      var n = Math.min(chunk.length, 65536);
      HEAPU8.set(chunk.subarray(0, n), buf);
      var took = Module["_CorvaniteInput"](n);
      if (took < chunk.length) pending[0] = chunk.subarray(took);
      else pending.shift();
      if (took < n) { flushing = true; setTimeout(pump, 5); return; }
    }
    if (ended) Module["_CorvaniteInputEnd"]();
  }
  var encoder = new TextEncoder();
  Module["corvaniteInput"] = function (text) {
    pending.push(typeof text == "string" ? encoder.encode(text) : text);
    if (!flushing && runtimeReady) pump();
  };
  Module["corvaniteInputEnd"] = function () {
    ended = true;
    if (!flushing && runtimeReady) pump();
  };
  var runtimeReady = false;
  Module["onRuntimeInitialized"] = (function (next) {
    return function () {
      runtimeReady = true;
      pump();
      if (next) next();
    };
  })(Module["onRuntimeInitialized"]);

  if (isNode && !hosted) {
    process.stdin.on("data", function (b) { Module["corvaniteInput"](new Uint8Array(b)); });
    process.stdin.on("end", function () { Module["corvaniteInputEnd"](); });
    process.stdin.on("error", function () { Module["corvaniteInputEnd"](); });
  }
})();
