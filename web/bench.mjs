// The bench's speed, side by side: the native build, the WebAssembly build
// under node and in Debian's headless Chromium, run in turn ROUNDS times on
// the same machine (pin with taskset to keep them on one core).
//   node web/bench.mjs [NATIVE_BINARY] [ROUNDS]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const native = process.argv[2] || join(root, "build", "corvanite");
const rounds = Number(process.argv[3]) || 3;

function figures(text) {
  const nps = Number(/Nodes\/second\s*:\s*(\d+)/.exec(text)[1]);
  const nodes = Number(/Nodes searched: (\d+)/.exec(text)[1]);
  return { nps, nodes };
}

const server = spawn("python3", [join(root, "web", "serve.py"), join(root, "dist", "web"), "--quiet"],
                     { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((r) => server.stdout.once("data", (t) => r(/http:\S+\//.exec(t)[0])));
const profile = mkdtempSync(join(tmpdir(), "corvanite-bench-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
if (process.getuid() == 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args, protocolTimeout: 600000, timeout: 600000 });
const page = await browser.newPage();
await page.goto(url + "favicon.svg");

// The bench in a worker of the page's origin, through the package's host.
async function browserBench() {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const w = new Worker("corvanite-host.js");
    let text = "";
    w.onmessage = (e) => {
      if (e.data.type == "line") text += e.data.line + "\n";
      if (e.data.type == "exit") { w.terminate(); resolve(text); }
      if (e.data.type == "error") { w.terminate(); reject(new Error(e.data.message)); }
    };
    w.postMessage({ cmd: "start", ini: "", arguments: ["bench"] });
  }), { timeout: 600000 });
}

const runs = { native: [], node: [], chromium: [] };
for (let i = 0; i < rounds; i++) {
  runs.native.push(figures(execFileSync(native, ["bench"], { encoding: "utf8" })));
  runs.node.push(figures(execFileSync("node", [join(root, "dist", "web", "corvanite.js"), "bench"], { encoding: "utf8" })));
  runs.chromium.push(figures(await browserBench()));
}
await browser.close();
server.kill();
rmSync(profile, { recursive: true, force: true });

// The fastest run of each is the least disturbed by the machine's other work;
// the median and the range say how much that was.
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const best = (rs) => Math.max(...rs.map((r) => r.nps));
console.log(`| build | nodes searched | nodes/s, fastest of ${rounds} | median | slowest | fastest, of native's |`);
console.log("|---|---|---|---|---|---|");
for (const [name, rs] of Object.entries(runs)) {
  const nps = rs.map((r) => r.nps);
  console.log(`| ${name} | ${rs[0].nodes} | ${best(rs)} | ${median(nps)} | ${Math.min(...nps)} | ` +
              `${((best(rs) / best(runs.native)) * 100).toFixed(0)}% |`);
}
