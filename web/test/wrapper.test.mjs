// The wrapper's failures, as a page meets them: memory that cannot be had,
// and an engine that ends while a caller still waits for a line.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startEngine } from "../pkg/index.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const hostUrl = pathToFileURL(join(root, "dist", "web", "corvanite-host.js"));

test("memory that cannot be had rejects the start, saying so", async () => {
  await assert.rejects(startEngine({ hostUrl, memoryBytes: 2 ** 40 }), (e) => e.kind == "memory" && /refused/.test(e.message));
});

test("an engine that ends rejects what waits for it and reports its status", async () => {
  const engine = await startEngine({ hostUrl, ini: "[ENGINE]\nThread=1\nHashSize=16\n[BOOK]\nBook=0\n" });
  engine.send("uci");
  await engine.waitFor("uciok", 300000);
  const never = engine.waitFor("never printed");
  engine.send("quit");
  await assert.rejects(never, (e) => e.kind == "exit");
  assert.equal((await engine.exited).code, 0);
  assert.equal(engine.running, false);
});
