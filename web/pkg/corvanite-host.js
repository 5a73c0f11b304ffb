// The engine's worker: loads corvanite.js here, on a thread of its own, and
// passes UCI lines between it and its owner (a page, or node's main thread)
// as messages. A classic script, for a browser's Worker and node's alike.
//   in:  {cmd: "start", ini, files, memoryBytes, arguments}, {cmd: "line", text}, {cmd: "end"}
//   out: {type: "ready"}, {type: "line", line}, {type: "exit", code},
//        {type: "error", kind: "isolation" | "memory" | "abort" | "load", message}
"use strict";
(function () {
  var isNode = typeof process == "object" && process.versions && process.versions.node &&
               typeof importScripts != "function";
  var port = isNode ? require("worker_threads").parentPort : self;
  var post = function (m) { port.postMessage(m); };
  var engine = null;
  var early = [];  // lines that came before the engine was loaded

  function fail(kind, error) {
    post({ type: "error", kind: kind, message: String((error && error.message) || error) });
  }

  // The settings shipped beside the engine, when the owner gives none.
  function shippedIni(base) {
    try {
      if (isNode) return require("fs").readFileSync(require("path").join(base, "corvanite.ini"), "utf8");
      var xhr = new XMLHttpRequest();
      xhr.open("GET", base + "corvanite.ini", false);
      xhr.send(null);
      return xhr.status == 200 ? xhr.responseText : "";
    } catch (e) {
      return "";
    }
  }

  function start(m) {
    var base = isNode ? __dirname + "/" : self.location.href.replace(/[^/]*$/, "");
    var partial = "";
    var Module = {
      corvaniteIni: m.ini != null ? m.ini : shippedIni(base),
      corvaniteFiles: m.files || {},
      corvaniteMemory: m.memoryBytes || 0,
      corvaniteOutput: function (text) {
        var parts = (partial + text).split("\n");
        partial = parts.pop();
        for (var i = 0; i < parts.length; i++) post({ type: "line", line: parts[i].replace(/\r$/, "") });
      },
      // What the C library prints itself comes whole lines at a time.
      print: function (text) { post({ type: "line", line: text }); },
      printErr: function (text) { post({ type: "line", line: text }); },
      onRuntimeInitialized: function () { post({ type: "ready" }); },
      onExit: function (code) {
        if (partial) post({ type: "line", line: partial });
        post({ type: "exit", code: code });
      },
      onAbort: function (what) { fail("abort", what); },
      arguments: m.arguments || [],
      locateFile: function (p) { return base + p; },
      mainScriptUrlOrBlob: base + "corvanite.js",
    };
    try {
      if (isNode) {
        var file = require("path").join(__dirname, "corvanite.js");
        var source = require("fs").readFileSync(file, "utf8");
        new Function("Module", "require", "__filename", "__dirname", source)(Module, require, file, __dirname);
      } else {
        self.Module = Module;
        importScripts(base + "corvanite.js");
      }
    } catch (e) {
      fail(e.corvanite || "load", e);
      return;
    }
    engine = Module;
    for (var i = 0; i < early.length; i++) handle(early[i]);
    early = [];
  }

  function handle(m) {
    if (m.cmd == "start") {
      if (!engine) start(m);
    } else if (!engine) {
      early.push(m);
    } else if (m.cmd == "line") {
      engine.corvaniteInput(m.text + "\n");
    } else if (m.cmd == "end") {
      engine.corvaniteInputEnd();
    }
  }

  if (isNode) {
    port.on("message", handle);
  } else {
    self.onmessage = function (e) { handle(e.data); };
    self.onunhandledrejection = function (e) { fail("load", e.reason); };
  }
})();
