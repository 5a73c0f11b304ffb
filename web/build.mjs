// Assembles the browser edition from the engine in build-web/: the page in
// dist/web/ (its script and style bundled by esbuild, so it needs no network),
// and the npm package dist/corvanite-wasm-VERSION.tgz.
//   node web/build.mjs
import * as esbuild from "esbuild";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync, readdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const web = dirname(fileURLToPath(import.meta.url));
const root = join(web, "..");
const dist = join(root, "dist");
const page = join(dist, "web");
const engine = join(root, "build-web");
const ENGINE_FILES = ["corvanite.js", "corvanite.wasm", "corvanite.worker.js"];

// The engine's version, as the banner prints it, made a semantic version.
const identity = readFileSync(join(root, "src/frontend/identity.h"), "utf8");
const version = /ENGINE_VERSION = "([^"]+)"/.exec(identity)[1].split(".").concat(["0", "0"]).slice(0, 3).join(".");

mkdirSync(page, { recursive: true });
await esbuild.build({
  entryPoints: [join(web, "src/app.js"), join(web, "src/style.css")],
  outdir: page,
  entryNames: "app",
  bundle: true,
  minify: true,
  format: "esm",
  target: ["chrome100", "firefox100", "safari15"],
  external: ["node:*"],
  loader: { ".svg": "dataurl" },
  legalComments: "linked",
  logLevel: "warning",
});
for (const f of ["index.html", "favicon.svg"]) copyFileSync(join(web, "src", f), join(page, f));
for (const f of ENGINE_FILES) copyFileSync(join(engine, f), join(page, f));
copyFileSync(join(web, "pkg/corvanite-host.js"), join(page, "corvanite-host.js"));
copyFileSync(join(web, "engine/corvanite.ini"), join(page, "corvanite.ini"));
copyFileSync(join(root, "LICENSE"), join(page, "LICENSE"));

// The package: the engine, its worker host and wrapper, types, README, licence.
const pkg = join(engine, "package");
rmSync(pkg, { recursive: true, force: true });
mkdirSync(pkg, { recursive: true });
for (const f of ENGINE_FILES) copyFileSync(join(engine, f), join(pkg, f));
for (const f of ["index.mjs", "index.d.ts", "corvanite-host.js", "README.md"]) copyFileSync(join(web, "pkg", f), join(pkg, f));
copyFileSync(join(web, "engine/corvanite.ini"), join(pkg, "corvanite.ini"));
copyFileSync(join(root, "LICENSE"), join(pkg, "LICENSE"));
writeFileSync(join(pkg, "package.json"), JSON.stringify({
  name: "corvanite-wasm",
  version,
  description: "The corvanite chess engine as WebAssembly: UCI in a worker, in browsers and under node",
  license: "GPL-3.0-or-later",
  keywords: ["chess", "uci", "engine", "wasm", "webassembly"],
  exports: { ".": { types: "./index.d.ts", default: "./index.mjs" }, "./*": "./*" },
  types: "index.d.ts",
  main: "index.mjs",
  engines: { node: ">=18" },
  files: ["*.js", "*.mjs", "*.d.ts", "*.wasm", "corvanite.ini", "README.md", "LICENSE"],
}, null, 2) + "\n");
for (const old of readdirSync(dist)) if (/^corvanite-wasm-.*\.tgz$/.test(old)) rmSync(join(dist, old));
execFileSync("npm", ["pack", "--silent", "--pack-destination", dist], { cwd: pkg, stdio: ["ignore", "ignore", "inherit"] });
console.log(`web: dist/web/ and dist/corvanite-wasm-${version}.tgz`);
