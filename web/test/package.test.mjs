// The npm package as a user gets it: the tarball installed into an empty
// project, and its README's example run there under node.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

test("the package installs into an empty project and its README's example plays a move", () => {
  const tarballs = readdirSync(join(root, "dist")).filter((f) => /^corvanite-wasm-.*\.tgz$/.test(f));
  assert.equal(tarballs.length, 1, `one package in dist/: ${tarballs}`);
  const dir = mkdtempSync(join(tmpdir(), "corvanite-package-"));
  try {
    writeFileSync(join(dir, "package.json"), JSON.stringify({ name: "scratch", private: true, type: "module" }));
    execFileSync("npm", ["install", "--no-audit", "--no-fund", "--loglevel=error", join(root, "dist", tarballs[0])],
                 { cwd: dir, stdio: ["ignore", "ignore", "inherit"], timeout: 300000 });
    const readme = readFileSync(join(dir, "node_modules", "corvanite-wasm", "README.md"), "utf8");
    const example = /```js\n([\s\S]*?)```/.exec(readme)[1];
    assert.ok(example.split("\n").filter(Boolean).length <= 10, "a ten-line example");
    writeFileSync(join(dir, "example.mjs"), example);
    const out = execFileSync("node", ["example.mjs"], { cwd: dir, encoding: "utf8", timeout: 300000 });
    assert.match(out, /^uciok$/m);
    assert.match(out, /^bestmove [a-h][1-8][a-h][1-8]/m);
    assert.doesNotMatch(out, /No such file/, "the shipped settings name no missing file");
    for (const f of ["LICENSE", "index.d.ts", "corvanite.wasm", "corvanite.worker.js", "corvanite-host.js"])
      assert.ok(readdirSync(join(dir, "node_modules", "corvanite-wasm")).includes(f), `${f} in the package`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
