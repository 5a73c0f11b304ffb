// The engine as WebAssembly under node: the bench signature, and a UCI session
// over standard input and output (the input must reach the engine while it
// searches, or infinite analysis and pondering would stall).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { Chess } from "chess.js";
import { Lines } from "./lines.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const engine = join(root, "dist", "web", "corvanite.js");

test("bench under node prints the signature", () => {
  const out = execFileSync("node", [engine, "bench"], { encoding: "utf8", timeout: 600000 });
  assert.match(out, /Nodes searched: 18365144\n?$/);
});

// Starts the engine in a fresh folder with these settings.
function startEngine(ini) {
  const dir = mkdtempSync(join(tmpdir(), "corvanite-web-"));
  writeFileSync(join(dir, "corvanite.ini"), ini);
  const child = spawn("node", [engine], { cwd: dir, stdio: ["pipe", "pipe", "inherit"] });
  const out = new Lines();
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (t) => out.push(t));
  child.stdout.on("end", () => out.close());
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  const send = (line) => child.stdin.write(line + "\n");
  const cleanup = () => {
    child.kill();
    rmSync(dir, { recursive: true, force: true });
  };
  return { child, out, send, exited, cleanup };
}

const INI = "[ENGINE]\nThread=2\nHashSize=32\nHashPawnSize=2\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n";

// The move of a bestmove line, checked against the position.
function assertLegal(fenMoves, line, context = []) {
  const chess = new Chess();
  for (const m of fenMoves) chess.move(m);
  const uci = /^bestmove (\S+)/.exec(line)[1];
  const move = chess.moves({ verbose: true }).find((m) => m.lan === uci);
  assert.ok(move, `${uci} is not legal after ${fenMoves.join(" ")}:\n${context.join("\n")}`);
}

test("a UCI session under node", async () => {
  const e = startEngine(INI);
  try {
    e.send("uci");
    await e.out.waitFor(/^uciok$/);
    e.send("isready");
    await e.out.waitFor(/^readyok$/);

    // A timed search from a position with moves.
    e.send("position startpos moves e2e4 e7e5");
    let mark = e.out.lines.length;
    e.send("go wtime 2000 btime 2000");
    let best = await e.out.waitFor(/^bestmove /, { from: mark });
    assertLegal(["e4", "e5"], best.line, e.out.lines.slice(mark));

    // Infinite analysis: it deepens while "stop" is on its way, and stop ends
    // it. (A search plays its move on the game: the position is sent again.)
    e.send("position startpos moves e2e4 e7e5");
    mark = e.out.lines.length;
    e.send("go infinite");
    await e.out.waitFor(/^info depth +8 /, { from: mark });
    e.send("stop");
    best = await e.out.waitFor(/^bestmove /, { from: mark });
    assertLegal(["e4", "e5"], best.line, e.out.lines.slice(mark));

    // Pondering: it searches until ponderhit, then plays on its clock.
    e.send("position startpos moves e2e4 e7e5 g1f3");
    mark = e.out.lines.length;
    e.send("go ponder wtime 20000 btime 20000");
    await e.out.waitFor(/^info depth +6 /, { from: mark });
    assert.equal(e.out.lines.slice(mark).find((l) => l.startsWith("bestmove")), undefined,
                 "no bestmove before ponderhit");
    e.send("ponderhit");
    best = await e.out.waitFor(/^bestmove /, { from: mark });
    assertLegal(["e4", "e5", "Nf3"], best.line);

    e.send("quit");
    assert.equal(await e.exited, 0);
  } finally {
    e.cleanup();
  }
});

test("the end of input ends the engine", async () => {
  const e = startEngine(INI);
  try {
    e.send("uci");
    await e.out.waitFor(/^uciok$/);
    e.child.stdin.end();
    assert.equal(await e.exited, 0);
  } finally {
    e.cleanup();
  }
});
