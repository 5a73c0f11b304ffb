// The page in Debian's headless Chromium, driven as a person would: a move
// clicked on the board is answered, an analysis shows depth and score, a
// pasted game is reviewed and exported with evaluations, and the page served
// without the isolation headers explains why its engine cannot run.
// Screenshots of each view go to build-web/screenshots/ for a person to look at.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { Chess } from "chess.js";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const shots = join(root, "build-web", "screenshots");
const CHROMIUM = "/usr/bin/chromium";
// Hang guards only: a busy machine may take long, and nothing here is timed.
const LONG = Number(process.env.CORV_WEB_TEST_GUARD_MS) || 300000;

// A 20-move game (40 plies).
const GAME = `[Event "Test"]
[White "A"]
[Black "B"]
[Result "1-0"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O
9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6
16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 1-0`;

function serve(args) {
  return new Promise((resolve, reject) => {
    const child = spawn("python3", [join(root, "web", "serve.py"), join(root, "dist", "web"), "--quiet", ...args],
                        { stdio: ["ignore", "pipe", "inherit"] });
    child.stdout.setEncoding("utf8");
    child.stdout.once("data", (t) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(t);
      if (m) resolve({ child, url: m[0] });
      else reject(new Error(`the server said: ${t}`));
    });
    child.on("error", reject);
  });
}

let browser, profile, isolated, plain;
const problems = [];

before(async () => {
  assert.ok(existsSync(CHROMIUM), "Debian's chromium is needed (scripts/need.sh installs it)");
  mkdirSync(shots, { recursive: true });
  profile = mkdtempSync(join(tmpdir(), "corvanite-chromium-"));
  isolated = await serve([]);
  plain = await serve(["--no-isolation"]);
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() == 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: LONG, timeout: LONG });
});

after(async () => {
  if (browser) await browser.close();
  for (const s of [isolated, plain]) if (s) s.child.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A page that records every console error, page error and failed request.
async function openPage(url, width = 1200, height = 900) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  page.setDefaultTimeout(LONG);
  const record = (what) => problems.push(`${url}: ${what}`);
  page.on("console", (m) => m.type() == "error" && record(`console: ${m.text()}`));
  page.on("pageerror", (e) => record(`page error: ${e.message}`));
  page.on("requestfailed", (r) => record(`failed request: ${r.url()}`));
  page.on("response", (r) => r.status() >= 400 && record(`HTTP ${r.status()}: ${r.url()}`));
  await page.goto(url, { waitUntil: "load" });
  return page;
}

// Waits until the page says its engine has started.
const engineReady = (page) =>
  page.waitForFunction(() => /^Engine ready/.test(document.getElementById("engine-status").textContent));

// The isolated page once its engine has started.
async function openReadyPage() {
  const page = await openPage(isolated.url);
  await engineReady(page);
  return page;
}

// Clicks a square of #board, found from the board's box as a person sees it.
async function clickSquare(page, square, whiteBottom = true) {
  const box = await (await page.$("#board")).boundingBox();
  const file = square.charCodeAt(0) - 97, rank = Number(square[1]) - 1;
  const col = whiteBottom ? file : 7 - file, row = whiteBottom ? 7 - rank : rank;
  await page.mouse.click(box.x + (col + 0.5) * box.width / 8, box.y + (row + 0.5) * box.height / 8);
}

const moveTexts = (page) => page.$$eval("#moves button", (bs) => bs.map((b) => b.firstChild.textContent));

test("the page plays, analyses and reviews, cross-origin isolated and without errors", async () => {
  const page = await openPage(isolated.url);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), true);
  await engineReady(page);

  // The board: White at the bottom, eight equal ranks and files filling it.
  const box = await (await page.$("#board")).boundingBox();
  assert.ok(Math.abs(box.width - box.height) < 2 && box.width > 200, `board ${box.width}x${box.height}`);

  // Play as White, a second a move: e2 then e4 start the game (no New game
  // pressed, as a player coming to the page does), and a legal answer.
  await page.select("#play-colour", "w");
  await page.select("#play-time", "move1");
  await clickSquare(page, "e2");
  await clickSquare(page, "e4");
  await page.waitForFunction(() => document.querySelectorAll("#moves button").length >= 2, { timeout: 30000 });
  const moves = await moveTexts(page);
  assert.equal(moves[0], "e4");
  const chess = new Chess();
  chess.move("e4");
  assert.ok(chess.moves().includes(moves[1]), `${moves[1]} is a legal answer to 1. e4`);
  await page.screenshot({ path: join(shots, "play.png") });

  // Analysis of the position on the board.
  await page.click("#tab-analysis");
  await page.waitForFunction(() => Number(document.getElementById("analysis-depth").textContent.split("/")[0]) >= 6);
  const score = await page.$eval("#analysis-score", (e) => e.textContent);
  assert.match(score, /^([+-]?\d+\.\d\d|#-?\d+)$/);
  assert.match(await page.$eval("#analysis-pv", (e) => e.textContent), /^\d+\.+/);
  await page.screenshot({ path: join(shots, "analysis.png") });

  // Review of a pasted game of 20 moves, then its export.
  await page.click("#tab-review");
  await page.$eval("#review-pgn", (e, pgn) => { e.value = pgn; }, GAME);
  await page.select("#review-limit", "depth8");
  await page.click("#review-start");
  await page.waitForFunction(() => !document.getElementById("review-export").disabled);
  const points = await page.$eval("#review-graph polyline", (p) => p.getAttribute("points").trim().split(/\s+/).length);
  assert.equal(points, 41, "one point per position");
  await page.click("#review-export");
  const pgn = await page.$eval("#review-output", (e) => e.value);
  assert.equal((pgn.match(/\[%eval /g) || []).length, 40, "an evaluation for every move");
  const replay = new Chess();
  replay.loadPgn(pgn);
  assert.equal(replay.history().length, 40);
  await page.screenshot({ path: join(shots, "review.png") });

  // A phone's screen: the board fits its width.
  await page.setViewport({ width: 390, height: 844, isMobile: true });  // reloads the page
  await engineReady(page);
  await page.click("#tab-play");
  const phone = await (await page.$("#board")).boundingBox();
  assert.ok(phone.width <= 390 && phone.width > 250, `board on a phone ${phone.width}`);
  await page.screenshot({ path: join(shots, "phone.png"), fullPage: true });
  await page.close();

  assert.deepEqual(problems, []);
});

test("without the isolation headers the page says why the engine cannot run", async () => {
  const page = await openPage(plain.url);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), false);
  await page.waitForSelector("#notice:not([hidden])");
  assert.match(await page.$eval("#notice", (e) => e.textContent), /not cross-origin isolated/);
  await page.screenshot({ path: join(shots, "not-isolated.png") });
  await page.close();
  assert.deepEqual(problems.filter((p) => p.startsWith(plain.url)), []);
});

test("a game from a set-up position ends in mate, announced, by a move typed in", async () => {
  const page = await openReadyPage();
  await page.click("#position-io summary");
  await page.$eval("#fen", (e) => { e.value = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"; });
  await page.click("#fen-set");
  await page.select("#play-colour", "w");
  await page.click("#play-here");
  await page.type("#move-input", "Ra8");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => /Checkmate: White wins\. 1-0/.test(document.getElementById("result").textContent));
  assert.deepEqual(await moveTexts(page), ["Ra8#"]);
  await page.close();
  assert.deepEqual(problems, []);
});

test("the engine ponders on the move it expects, and a ponder hit is answered", async () => {
  const page = await openReadyPage();
  await page.select("#play-colour", "w");
  await page.select("#play-time", "move1");
  await page.$eval("#play-ponder", (e) => { e.checked = true; });
  await page.click("#play-new");
  await page.type("#move-input", "d4");
  await page.keyboard.press("Enter");
  const handle = await page.waitForFunction(() => {
    const m = /ponders on (\S+)…/.exec(document.getElementById("play-thinking").textContent);
    return m && m[1];
  });
  const expected = await handle.jsonValue();
  await page.type("#move-input", expected);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelectorAll("#moves button").length >= 4, { timeout: 30000 });
  const moves = await moveTexts(page);
  assert.equal(moves[2], expected);
  const chess = new Chess();
  for (const m of moves.slice(0, 3)) chess.move(m);
  assert.ok(chess.moves().includes(moves[3]), `${moves[3]} is legal after ${moves.slice(0, 3).join(" ")}`);

  // Take-back to the player's last turn, and a click on a move shows its position.
  await page.click("#takeback");
  await page.waitForFunction(() => document.querySelectorAll("#moves button").length == 2);
  await page.click('#moves button[data-ply="1"]');
  assert.match(await page.$eval("#fen", (e) => e.value), /^rnbqkbnr\/pppppppp\/8\/8\/3P4\/8\/PPP1PPPP\/RNBQKBNR b /);
  await page.close();
  assert.deepEqual(problems, []);
});

test("a game on a clock shows both clocks, and the engine answers on its own", async () => {
  const page = await openReadyPage();
  await page.select("#play-colour", "w");
  await page.select("#play-time", "60+0");
  await page.click("#play-new");
  assert.match(await page.$eval("#clock-bottom", (e) => e.textContent), /^You [01]:\d\d/);
  assert.equal(await page.$eval("#clock-bottom", (e) => e.classList.contains("running")), true);
  await page.type("#move-input", "c4");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelectorAll("#moves button").length >= 2, { timeout: 30000 });
  assert.match(await page.$eval("#clock-top", (e) => e.textContent), /^corvanite 0:\d\d/);
  await page.waitForFunction(() => document.getElementById("clock-bottom").classList.contains("running"));
  await page.click("#play-resign");
  assert.match(await page.$eval("#result", (e) => e.textContent), /You resigned\. 0-1/);
  await page.close();
  assert.deepEqual(problems, []);
});

// Debian's gnuchess-book: any Polyglot book does.
const BOOK = "/usr/share/games/gnuchess/book.bin";

test("a book picked in Settings is kept in the browser and answers in play and in analysis", { skip: !existsSync(BOOK) && `no ${BOOK}` }, async () => {
  const page = await openReadyPage();
  await page.click("#tab-settings");
  const file = await page.$("#set-book-file");
  await file.uploadFile(BOOK);
  await page.$eval("#set-book", (e) => { e.checked = true; });
  await page.$eval("#set-threads", (e) => { e.value = "1"; });
  await page.click("#set-apply");
  await page.waitForFunction(() => /restarted with the new settings/.test(document.getElementById("settings-status").textContent));
  assert.match(await page.$eval("#settings-status", (e) => e.textContent), /1 thread, .*book on \(book\.bin\)/);
  await page.screenshot({ path: join(shots, "settings.png") });

  // Kept: a reload starts the engine with it again.
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => /^Engine ready.*book on/.test(document.getElementById("engine-status").textContent));

  // Play as Black: the engine's first move comes from the book, and says so.
  await page.select("#play-colour", "b");
  await page.select("#play-time", "move1");
  await page.click("#play-new");
  await page.waitForFunction(() => document.querySelectorAll("#moves button").length >= 1, { timeout: 30000 });
  assert.equal(await page.$eval("#moves button", (b) => !!b.querySelector(".book")), true, "the first move is marked as the book's");

  await page.click("#tab-analysis");
  await page.waitForFunction(() => /^Book move: /.test(document.getElementById("analysis-book").textContent));
  await page.close();
  assert.deepEqual(problems, []);
});

// Reference tables beside the checkout (skipped without them).
const SYZYGY = join(process.env.CORV_SHARED_DIR || join(root, "..", "shared"), "syzygy");

test("tablebase files picked in Settings reach the engine", { skip: !existsSync(join(SYZYGY, "KQvK.rtbw")) && `no tables in ${SYZYGY}` }, async () => {
  const page = await openReadyPage();
  await page.click("#tab-settings");
  const files = ["KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"].map((f) => join(SYZYGY, f));
  await (await page.$("#set-syzygy-files")).uploadFile(...files);
  await page.$eval("#set-syzygy", (e) => { e.checked = true; });
  await page.click("#set-apply");
  await page.waitForFunction(() => /restarted with the new settings/.test(document.getElementById("settings-status").textContent));
  assert.match(await page.$eval("#settings-status", (e) => e.textContent), /4 tablebase files/);

  // A won ending: the tables' win shows at once.
  await page.click("#position-io summary");
  await page.$eval("#fen", (e) => { e.value = "8/8/8/4k3/8/8/8/3QK3 w - - 0 1"; });
  await page.click("#fen-set");
  await page.click("#tab-analysis");
  await page.waitForFunction(() => {
    const s = document.getElementById("analysis-score").textContent;
    return /^#\d/.test(s) || parseFloat(s) >= 100;
  });
  await page.close();
  assert.deepEqual(problems, []);
});
