// corvanite in a worker, in a browser or under node: UCI lines in by send(),
// out to the listeners of onLine().
const isNode = typeof process == "object" && !!(process.versions && process.versions.node) &&
               typeof window == "undefined" && typeof importScripts != "function";

// An error of the engine's start or end; kind says which:
//   "isolation": the page is not cross-origin isolated (no SharedArrayBuffer);
//   "memory": the memory the settings need was refused;
//   "abort", "load": the engine failed while loading or running.
export class EngineError extends Error {
  constructor(kind, message) {
    super(message);
    this.name = "EngineError";
    this.kind = kind;
  }
}

// Starts the engine and resolves when it reads its first line.
//   ini: the text of corvanite.ini (default: the one shipped with the engine)
//   files: {name: Uint8Array} put into the engine's file system (books, tables)
//   memoryBytes: the memory to give it (default: sized from the settings)
//   arguments: the command line (["bench"] runs the benchmark and ends)
//   hostUrl: where corvanite-host.js is (default: beside this module)
export async function startEngine(options = {}) {
  const hostUrl = options.hostUrl || new URL("./corvanite-host.js", import.meta.url);
  let worker, listen, postMessage, terminate;
  if (isNode) {
    const { Worker } = await import("node:worker_threads");
    worker = new Worker(hostUrl instanceof URL ? hostUrl : new URL(hostUrl));
    listen = (fn) => {
      worker.on("message", fn);
      worker.on("error", (e) => fn({ type: "error", kind: "load", message: String(e && e.message) }));
      worker.on("exit", (code) => fn({ type: "exit", code }));
    };
    postMessage = (m) => worker.postMessage(m);
    terminate = () => worker.terminate();
  } else {
    worker = new Worker(hostUrl);
    listen = (fn) => {
      worker.onmessage = (e) => fn(e.data);
      worker.onerror = (e) => fn({ type: "error", kind: "load", message: e.message || "the worker failed" });
    };
    postMessage = (m) => worker.postMessage(m);
    terminate = () => worker.terminate();
  }
  return new Promise((resolve, reject) => {
    const engine = new Engine(postMessage, terminate);
    let started = false;
    listen((m) => {
      if (m.type == "ready" && !started) {
        started = true;
        resolve(engine);
      } else if (m.type == "line") {
        engine._line(m.line);
      } else if (m.type == "exit" || m.type == "error") {
        const error = m.type == "error" ? new EngineError(m.kind, m.message) : null;
        if (!started) {
          started = true;
          terminate();
          reject(error || new EngineError("load", `the engine ended with status ${m.code} before it started`));
        }
        engine._end(m.type == "exit" ? m.code : null, error);
      }
    });
    postMessage({ cmd: "start", ini: options.ini, files: options.files, memoryBytes: options.memoryBytes,
                  arguments: options.arguments });
  });
}

export class Engine {
  constructor(post, terminate) {
    this._post = post;
    this._terminate = terminate;
    this._listeners = new Set();
    this._waiters = new Set();
    this.running = true;
    this.exited = new Promise((resolve) => (this._resolveExit = resolve));
  }

  // Sends one line (a UCI command) to the engine.
  send(line) {
    if (this.running) this._post({ cmd: "line", text: String(line) });
  }

  // Calls fn with every line the engine prints; returns a function that stops it.
  onLine(fn) {
    this._listeners.add(fn);
    return () => this._listeners.delete(fn);
  }

  // The next line that is match (a string), matches it (a RegExp) or passes it
  // (a function); rejects after timeoutMs, or when the engine ends first.
  waitFor(match, timeoutMs = 0) {
    const test = typeof match == "string" ? (l) => l == match
               : match instanceof RegExp ? (l) => match.test(l) : match;
    return new Promise((resolve, reject) => {
      const w = { test, resolve, reject, timer: null };
      if (timeoutMs > 0) {
        w.timer = setTimeout(() => {
          this._waiters.delete(w);
          reject(new EngineError("timeout", `no answer ${match} within ${timeoutMs} ms`));
        }, timeoutMs);
      }
      this._waiters.add(w);
    });
  }

  // Sends "quit" and resolves with the exit status.
  async quit() {
    this.send("quit");
    const end = await this.exited;
    this._terminate();
    return end.code;
  }

  // Ends the engine at once.
  terminate() {
    this._terminate();
    this._end(null, null);
  }

  _line(line) {
    for (const w of this._waiters) {
      if (w.test(line)) {
        clearTimeout(w.timer);
        this._waiters.delete(w);
        w.resolve(line);
      }
    }
    for (const fn of this._listeners) fn(line);
  }

  _end(code, error) {
    if (!this.running) return;
    this.running = false;
    for (const w of this._waiters) {
      clearTimeout(w.timer);
      w.reject(error || new EngineError("exit", `the engine ended (status ${code})`));
    }
    this._waiters.clear();
    this._resolveExit({ code, error });
  }
}
