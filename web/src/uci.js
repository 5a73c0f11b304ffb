// The page's side of the UCI conversation: one search at a time, in order,
// each with its position, its "go" line and the info lines it printed.
import { startEngine } from "../pkg/index.mjs";

// The fields of an "info depth" line, or null for any other line.
export function parseInfo(line) {
  if (!line.startsWith("info depth")) return null;
  const num = (key) => {
    const m = new RegExp(`\\b${key} +(-?\\d+)`).exec(line);
    return m ? Number(m[1]) : undefined;
  };
  const pv = /\bpv (.*)$/.exec(line);
  const info = { depth: num("depth"), seldepth: num("seldepth"), nodes: num("nodes"), time: num("time"),
                 nps: num("nps"), pv: pv ? pv[1].trim().split(/\s+/).filter(Boolean) : [] };
  const cp = num("score cp"), mate = num("score mate");
  info.score = mate !== undefined ? { mate } : { cp: cp ?? 0 };
  return info;
}

export class EngineClient {
  constructor({ onEnd } = {}) {
    this.engine = null;
    this.job = null;         // the search whose lines are coming in
    this.queue = Promise.resolve();
    this.onEnd = onEnd;
    this.generation = 0;
  }

  // Starts (or restarts) the engine with these settings and files.
  async start(options) {
    this.stopEngine();
    const generation = ++this.generation;
    const engine = await startEngine(options);
    if (generation != this.generation) {
      engine.terminate();
      return;
    }
    this.engine = engine;
    // Searches asked for meanwhile wait for the greeting: an infinite one
    // would take the "isready" as its own input.
    let greeted;
    this.queue = new Promise((resolve) => (greeted = resolve));
    engine.onLine((line) => this.job && this.job.line(line));
    engine.exited.then((end) => {
      if (this.engine !== engine) return;
      this.engine = null;
      if (this.job) this.job.finish(null);
      if (this.onEnd) this.onEnd(end);
    });
    try {
      engine.send("uci");
      await engine.waitFor("uciok", 120000);
      // isready also allows the engine a ponder move.
      engine.send("isready");
      await engine.waitFor("readyok", 120000);
    } finally {
      greeted();
    }
  }

  stopEngine() {
    const engine = this.engine;
    this.engine = null;
    if (this.job) this.job.finish(null);
    if (engine) engine.terminate();
  }

  get running() {
    return !!this.engine;
  }

  // Clears the tables and the game for a new one (waits for the searches before it).
  newGame() {
    this.queue = this.queue.then(() => {
      if (this.engine) this.engine.send("ucinewgame");
    });
  }

  // Queues a search: position is the "position ..." line, go the "go ..." line.
  // Returns a handle: done resolves with {move, ponder, infos, book} (null when
  // cancelled or the engine ended); stop() ends an infinite or ponder search
  // (a timed one cannot be shortened: its answer is dropped instead);
  // ponderhit() turns a ponder search into a timed one.
  search(position, go, { onInfo } = {}) {
    const engine = this.engine;
    let resolveDone;
    const handle = {
      done: new Promise((r) => (resolveDone = r)),
      started: false,
      finished: false,
      cancelled: false,
      open: /\b(infinite|ponder)\b/.test(go),
      infos: [],
      lines: [],
      stop: () => {
        handle.cancelled = true;
        if (handle.started && !handle.finished && handle.open && this.engine) {
          this.engine.send("stop");
          handle.open = false;
        }
      },
      end: () => {  // stops an open search but keeps its answer
        if (handle.started && !handle.finished && handle.open && this.engine) {
          this.engine.send("stop");
          handle.open = false;
        }
      },
      ponderhit: () => {
        if (handle.started && !handle.finished && this.engine) {
          this.engine.send("ponderhit");
          handle.open = false;
        }
      },
      line: (line) => {
        handle.lines.push(line);
        const info = parseInfo(line);
        if (info) {
          handle.infos.push(info);
          if (onInfo && !handle.cancelled) onInfo(info, handle);
        } else if (line.startsWith("bestmove")) {
          const w = line.split(/\s+/);
          const book = !handle.lines.includes("#DEBUG: start Think");
          handle.finish({ move: w[1], ponder: w[2] == "ponder" ? w[3] : null, infos: handle.infos, book });
        }
      },
      finish: (result) => {
        if (handle.finished) return;
        handle.finished = true;
        if (this.job === handle) this.job = null;
        resolveDone(handle.cancelled ? null : result);
      },
    };
    this.queue = this.queue.then(() => {
      if (handle.cancelled || !this.engine || this.engine !== engine) {
        handle.finish(null);
        return;
      }
      handle.started = true;
      this.job = handle;
      this.engine.send(position);
      this.engine.send(go);
      return handle.done;
    });
    return handle;
  }
}

// The "position" line for a start FEN and the moves after it.
export function positionLine(startFen, uciMoves) {
  const base = startFen ? `position fen ${startFen}` : "position startpos";
  return uciMoves.length ? `${base} moves ${uciMoves.join(" ")}` : base;
}
