// The page: a board, the game's moves, and the engine to play, analyse and
// review with. The engine runs in a worker (uci.js); the board is chessground
// and the rules are chess.js.
import { Chessground } from "chessground";
import { Chess } from "chess.js";
import { EngineClient, positionLine } from "./uci.js";
import { expectedScore, finalScore, markMove, reviewPgn, whiteScore } from "./review.js";
import { loadSettings, saveSettings, putFile, getFile, listKeys, deleteFiles } from "./storage.js";

const $ = (id) => document.getElementById(id);
const MB = 1 << 20;
const MAX_THREADS = Math.max(1, Math.min(24, navigator.hardwareConcurrency || 1));

const state = {
  view: "play",
  startFen: null,    // null: the standard start
  history: [],       // {san, uci, fen, book}
  ply: 0,            // the position shown: after this many moves
  orientation: "white",
  play: { active: false, over: false, human: "w", movetime: 0, base: 0, inc: 0, clocks: { w: 0, b: 0 },
          running: null, turnStart: 0, job: null, ponderJob: null, ponderMove: null },
  analysis: { on: true, job: null, probe: null, token: 0 },
  review: { running: false, cancelled: false, job: null, scores: [], marks: [], headers: {}, result: "*" },
  settings: loadSettings({ threads: Math.min(2, MAX_THREADS), hashMb: 64, book: false, syzygy: false, ponder: true }),
  engineReady: false,
};

const client = new EngineClient({ onEnd: engineEnded });
let cg;

// ---- The position and the game ----------------------------------------

function chessAt(ply) {
  const chess = new Chess(state.startFen || undefined);
  for (let i = 0; i < ply; i++) chess.move(state.history[i].san);
  return chess;
}

function uciOf(move) {
  return move.from + move.to + (move.promotion || "");
}

function uciMovesTo(ply) {
  return state.history.slice(0, ply).map((h) => h.uci);
}

function positionFor(ply) {
  return positionLine(state.startFen, uciMovesTo(ply));
}

function setGame(startFen, moves) {
  state.startFen = startFen;
  state.history = [];
  const chess = new Chess(startFen || undefined);
  for (const m of moves) {
    const move = chess.move(m);
    state.history.push({ san: move.san, uci: uciOf(move), fen: chess.fen(), book: false });
  }
  state.ply = state.history.length;
}

// Plays a move (a chess.js move object or text) at the shown position; the
// moves after it are dropped. Returns the move played, or null.
function playMove(move, { book = false } = {}) {
  const chess = chessAt(state.ply);
  let played;
  try {
    played = chess.move(move);
  } catch {
    return null;
  }
  state.history.length = state.ply;
  state.history.push({ san: played.san, uci: uciOf(played), fen: chess.fen(), book });
  state.ply++;
  return played;
}

// The move a text names: SAN ("Nf3") or coordinates ("g1f3", "e7e8q").
function parseMoveText(chess, text) {
  text = text.trim();
  const m = /^([a-h][1-8])([a-h][1-8])([qrbn])?$/i.exec(text);
  if (m) return { from: m[1].toLowerCase(), to: m[2].toLowerCase(), promotion: m[3] && m[3].toLowerCase() };
  return text;
}

// ---- The board ----------------------------------------------------------

function dests(chess) {
  const map = new Map();
  for (const m of chess.moves({ verbose: true })) {
    if (!map.has(m.from)) map.set(m.from, []);
    map.get(m.from).push(m.to);
  }
  return map;
}

// Which side may move on the board now.
function movableColour(chess) {
  if (state.view == "review" || state.review.running) return undefined;
  const turn = chess.turn() == "w" ? "white" : "black";
  if (state.view == "play" && state.play.active) {
    if (state.play.over || state.ply != state.history.length || chess.turn() != state.play.human) return undefined;
  }
  return turn;
}

function renderBoard() {
  const chess = chessAt(state.ply);
  const last = state.ply > 0 ? state.history[state.ply - 1].uci : null;
  cg.set({
    fen: chess.fen(),
    orientation: state.orientation,
    turnColor: chess.turn() == "w" ? "white" : "black",
    check: chess.inCheck(),
    lastMove: last ? [last.slice(0, 2), last.slice(2, 4)] : undefined,
    movable: { color: movableColour(chess), dests: dests(chess), free: false },
  });
  $("fen").value = chess.fen();
  $("evalbar").classList.toggle("flipped", state.orientation == "black");
}

function renderMoves() {
  const list = $("moves");
  list.textContent = "";
  let li = null;
  state.history.forEach((h, i) => {
    if (i % 2 == 0 || !li) {
      li = document.createElement("li");
      const num = document.createElement("span");
      num.className = "num";
      num.textContent = `${Math.floor(i / 2) + 1}.`;
      li.append(num);
      if (i % 2 == 1) li.append(document.createElement("span"));
      list.append(li);
    }
    const b = document.createElement("button");
    b.type = "button";
    b.dataset.ply = String(i + 1);
    b.textContent = h.san;
    if (h.book) {
      const tag = document.createElement("span");
      tag.className = "book";
      tag.textContent = "book";
      b.append(tag);
    }
    const mark = state.review.marks[i];
    if (mark) {
      b.classList.add(mark.name);
      b.title = mark.name;
      b.append(mark.suffix);
    }
    if (i + 1 == state.ply) b.classList.add("current");
    li.append(b);
  });
  const current = list.querySelector(".current");
  if (current) current.scrollIntoView({ block: "nearest" });
}

function render() {
  renderBoard();
  renderMoves();
  renderClocks();
}

function goToPly(ply) {
  ply = Math.max(0, Math.min(state.history.length, ply));
  if (ply == state.ply) return;
  state.ply = ply;
  render();
  positionChanged();
}

// The shown position changed: analysis follows it.
function positionChanged() {
  cg.setAutoShapes([]);
  if (state.view == "analysis") startAnalysis();
}

function onBoardMove(orig, dest) {
  const chess = chessAt(state.ply);
  const piece = chess.get(orig);
  if (piece && piece.type == "p" && (dest[1] == "8" || dest[1] == "1")) {
    choosePromotion().then((p) => userMove({ from: orig, to: dest, promotion: p }));
    return;
  }
  userMove({ from: orig, to: dest });
}

function choosePromotion() {
  const box = $("promotion");
  box.hidden = false;
  box.querySelector("button").focus();
  return new Promise((resolve) => {
    box.onclick = (e) => {
      const b = e.target.closest("button");
      if (!b) return;
      box.hidden = true;
      resolve(b.dataset.piece);
    };
  });
}

function legalAt(chess, move) {
  try {
    return !!new Chess(chess.fen()).move(move);
  } catch {
    return false;
  }
}

function userMove(move) {
  const chess = chessAt(state.ply);
  if (!movableColour(chess)) return render();
  // On the Play view a legal first move from the start, with no game on, begins
  // one as the side chosen: a player expects the engine to answer it.
  if (state.view == "play" && !state.play.active && state.ply == 0 && !state.startFen && client.running
      && chess.turn() == $("play-colour").value && legalAt(chess, move)) newGame();
  const played = playMove(move);
  render();
  if (!played) return;
  if (state.view == "play" && state.play.active) humanMoved(uciOf(played));
  else positionChanged();
}

// ---- Play -----------------------------------------------------------------

// A new game, from the start or (fromHere) from the position shown.
function newGame(fromHere = false) {
  const startFen = fromHere === true ? chessAt(state.ply).fen() : null;
  stopPlayJobs();
  stopAnalysis();
  const tc = $("play-time").value;
  const p = state.play;
  p.human = $("play-colour").value;
  if (tc.startsWith("move")) {
    p.movetime = Number(tc.slice(4)) * 1000;
    p.base = p.inc = 0;
  } else {
    const [base, inc] = tc.split("+").map(Number);
    p.movetime = 0;
    p.base = base * 1000;
    p.inc = inc * 1000;
  }
  p.clocks = { w: p.base, b: p.base };
  p.active = true;
  p.over = false;
  p.paused = false;
  p.running = "w";
  p.turnStart = performance.now();
  state.review.marks = [];
  setGame(startFen, []);
  p.running = chessAt(0).turn();
  state.orientation = p.human == "w" ? "white" : "black";
  $("result").textContent = "";
  client.newGame();
  render();
  if (checkGameEnd()) return;
  if (p.human != p.running) engineMove();
}

function stopPlayJobs() {
  const p = state.play;
  if (p.job) p.job.stop();
  if (p.ponderJob) p.ponderJob.stop();
  p.job = p.ponderJob = null;
  p.ponderMove = null;
  $("play-thinking").textContent = "";
}

function remaining(colour) {
  const p = state.play;
  return p.clocks[colour] - (p.running == colour && !p.over && !p.paused ? performance.now() - p.turnStart : 0);
}

// Leaving the Play view pauses the game: the clocks stop and the engine rests.
function pauseGame() {
  const p = state.play;
  if (!p.active || p.over || p.paused) return;
  if (p.running && !p.movetime) p.clocks[p.running] = remaining(p.running);
  p.paused = true;
  p.pausedAt = state.history.map((h) => h.uci).join(" ");
  stopPlayJobs();
}

// Coming back resumes it, unless its moves were changed meanwhile.
function resumeGame() {
  const p = state.play;
  if (!p.paused) return;
  p.paused = false;
  if (state.history.map((h) => h.uci).join(" ") != p.pausedAt) {
    p.active = false;
    $("result").textContent = "The game was left: its moves were changed in another view.";
    return;
  }
  p.turnStart = performance.now();
  state.ply = state.history.length;
  if (chessAt(state.ply).turn() != p.human) engineMove();
}

// The mover's clock stops (its increment added), the other's starts.
function switchClock(mover) {
  const p = state.play;
  if (p.movetime) {
    p.running = mover == "w" ? "b" : "w";
    p.turnStart = performance.now();
    return true;
  }
  p.clocks[mover] = remaining(mover);
  if (p.clocks[mover] <= 0) {
    p.clocks[mover] = 0;
    endGame(`${mover == "w" ? "White" : "Black"} lost on time.`, mover == "w" ? "0-1" : "1-0");
    return false;
  }
  p.clocks[mover] += p.inc;
  p.running = mover == "w" ? "b" : "w";
  p.turnStart = performance.now();
  return true;
}

function clockText(ms) {
  ms = Math.max(0, ms);
  const s = Math.floor(ms / 1000);
  const text = `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
  return ms < 10000 ? `${text}.${Math.floor((ms % 1000) / 100)}` : text;
}

function renderClocks() {
  const p = state.play;
  const show = state.view == "play" && p.active;
  const bottom = state.orientation == "white" ? "w" : "b";
  for (const [id, colour] of [["clock-bottom", bottom], ["clock-top", bottom == "w" ? "b" : "w"]]) {
    const el = $(id);
    const who = colour == p.human ? "You" : "corvanite";
    if (!show) {
      el.textContent = "";
      el.className = "clock";
      continue;
    }
    const left = remaining(colour);
    el.textContent = p.movetime ? `${who} · ${p.movetime / 1000} s a move` : `${who} ${clockText(left)}`;
    el.className = "clock" + (p.running == colour && !p.over && !p.paused ? " running" : "") +
                   (!p.movetime && left < 10000 ? " low" : "");
  }
}

function tickClocks() {
  const p = state.play;
  if (p.active && !p.over && !p.paused && !p.movetime && p.running && remaining(p.running) <= 0) {
    const loser = p.running;
    p.clocks[loser] = 0;
    const who = loser == p.human ? "You" : "corvanite";
    endGame(`${who} lost on time (${loser == "w" ? "White" : "Black"}).`, loser == "w" ? "0-1" : "1-0");
  }
  if (state.view == "play" && p.active) renderClocks();
}

function goClock() {
  const p = state.play;
  if (p.movetime) return `movetime ${p.movetime} wtime 36000000 btime 36000000`;
  const w = Math.max(1, Math.round(remaining("w"))), b = Math.max(1, Math.round(remaining("b")));
  // A fixed move time left from an earlier game would stay in force.
  return `wtime ${w} btime ${b} winc ${p.inc} binc ${p.inc} movetime 7200000`;
}

function engineMove() {
  const p = state.play;
  if (!p.active || p.over || p.paused || !client.running) return;
  $("play-thinking").textContent = "corvanite is thinking…";
  const job = client.search(positionFor(state.history.length), `go ${goClock()} depth 63`);
  p.job = job;
  job.done.then((res) => engineAnswered(job, res));
}

function engineAnswered(job, res) {
  const p = state.play;
  if (!res || p.job !== job || p.over || !p.active) return;
  p.job = null;
  $("play-thinking").textContent = "";
  state.ply = state.history.length;
  const played = playMove(parseMoveText(chessAt(state.ply), res.move), { book: res.book });
  if (!played) {
    endGame(`corvanite answered an illegal move (${res.move}).`, "*");
    return;
  }
  const mover = played.color;
  render();
  if (!switchClock(mover) || checkGameEnd()) return render();
  render();
  if ($("play-ponder").checked && res.ponder) startPonder(res.ponder);
}

function startPonder(ponderUci) {
  const p = state.play;
  const chess = chessAt(state.history.length);
  let expected = null;
  try {
    expected = chess.move(parseMoveText(chess, ponderUci));
  } catch {
    expected = null;
  }
  if (!expected) return;
  $("play-thinking").textContent = `corvanite ponders on ${expected.san}…`;
  const job = client.search(positionLine(state.startFen, [...uciMovesTo(state.history.length), ponderUci]),
                            `go ponder ${goClock()} depth 63`);
  p.ponderJob = job;
  p.ponderMove = ponderUci;
  job.done.then((res) => engineAnswered(job, res));
}

function humanMoved(uci) {
  const p = state.play;
  if (!switchClock(p.human == "w" ? "w" : "b") || checkGameEnd()) {
    render();
    return;
  }
  if (p.ponderJob) {
    const job = p.ponderJob;
    p.ponderJob = null;
    if (uci == p.ponderMove) {
      // The expected move: the ponder search goes on as the timed one.
      p.job = job;
      $("play-thinking").textContent = "Ponder hit: corvanite thinks on…";
      job.ponderhit();
      render();
      return;
    }
    job.stop();
  }
  render();
  engineMove();
}

// Announces the result of the game on the board, if it is over.
function checkGameEnd() {
  const chess = chessAt(state.history.length);
  const side = chess.turn() == "w" ? "White" : "Black";
  if (chess.isCheckmate()) endGame(`Checkmate: ${side == "White" ? "Black" : "White"} wins.`, side == "White" ? "0-1" : "1-0");
  else if (chess.isStalemate()) endGame("Stalemate: a draw.", "1/2-1/2");
  else if (chess.isThreefoldRepetition()) endGame("Draw by threefold repetition.", "1/2-1/2");
  else if (chess.isDrawByFiftyMoves()) endGame("Draw by the fifty-move rule.", "1/2-1/2");
  else if (chess.isInsufficientMaterial()) endGame("Draw: neither side can mate.", "1/2-1/2");
  else return false;
  return true;
}

function endGame(text, result) {
  const p = state.play;
  if (p.over) return;
  p.over = true;
  p.result = result;
  stopPlayJobs();
  $("result").textContent = `${text} ${result}`;
  render();
}

function takeBack() {
  if (state.view == "play" && state.play.active) {
    const p = state.play;
    stopPlayJobs();
    const chess = chessAt(state.history.length);
    let n = chess.turn() == p.human ? 2 : 1;
    n = Math.min(n, state.history.length);
    state.history.length -= n;
    state.ply = state.history.length;
    p.over = false;
    $("result").textContent = "";
    p.running = chessAt(state.ply).turn();
    p.turnStart = performance.now();
    render();
    if (p.running != p.human) engineMove();
    return;
  }
  if (!state.history.length || state.review.running) return;
  state.history.length = state.ply = Math.max(0, state.ply - 1);
  state.review.marks = [];
  render();
  positionChanged();
}

// ---- Analysis ---------------------------------------------------------------

function stopAnalysis() {
  const a = state.analysis;
  a.token++;
  if (a.job) a.job.stop();
  if (a.probe) a.probe.stop();
  a.job = a.probe = null;
}

function scoreText(score) {
  if (score.mate !== undefined) return score.mate == 0 ? "#" : `#${score.mate}`;
  return `${score.cp > 0 ? "+" : ""}${(score.cp / 100).toFixed(2)}`;
}

function setEvalBar(score) {
  const e = score ? expectedScore(score) : 0.5;
  $("evalbar-white").style.height = `${(e * 100).toFixed(1)}%`;
}

// The SAN of a line of coordinate moves from chess (as far as it is legal).
function sanLine(chess, uciMoves) {
  const out = [];
  const c = new Chess(chess.fen());
  for (const u of uciMoves) {
    let m;
    try {
      m = c.move(parseMoveText(c, u));
    } catch {
      break;
    }
    const n = c.moveNumber();
    if (m.color == "w") out.push(`${n}. ${m.san}`);
    else out.push(out.length ? m.san : `${n - 1}… ${m.san}`);
  }
  return out.join(" ");
}

function arrow(uci, brush = "paleGreen") {
  if (!uci || uci.length < 4) return cg.setAutoShapes([]);
  cg.setAutoShapes([{ orig: uci.slice(0, 2), dest: uci.slice(2, 4), brush }]);
}

function startAnalysis() {
  stopAnalysis();
  const a = state.analysis;
  const token = a.token;
  $("analysis-book").textContent = "";
  if (!a.on || !client.running) return;
  const chess = chessAt(state.ply);
  if (chess.isGameOver()) {
    const s = chess.isCheckmate() ? "Checkmate" : chess.isStalemate() ? "Stalemate" : "Draw";
    $("analysis-score").textContent = s;
    $("analysis-pv").textContent = "";
    setEvalBar(finalScore(chess));
    return;
  }
  const white = chess.turn() == "w";
  const pos = positionFor(state.ply);
  // A short search first: outside infinite analysis the book answers, if it knows the position.
  if (state.settings.book && state.bookLoaded) {
    a.probe = client.search(pos, "go depth 2");
    a.probe.done.then((res) => {
      if (!res || !res.book || token != a.token) return;
      const c = chessAt(state.ply);
      $("analysis-book").textContent = `Book move: ${sanLine(c, [res.move]).replace(/^\d+\.+…? ?/, "")}`;
      arrow(res.move, "blue");
    });
  }
  a.job = client.search(pos, "go infinite depth 63", {
    onInfo: (info) => {
      if (token != a.token) return;
      const score = whiteScore(info.score, white);
      $("analysis-score").textContent = scoreText(score);
      $("analysis-depth").textContent = info.seldepth ? `${info.depth}/${info.seldepth}` : String(info.depth);
      $("analysis-nodes").textContent = info.nodes.toLocaleString("en");
      const nps = info.nps || (info.time ? (info.nodes * 1000) / info.time : 0);
      $("analysis-speed").textContent = nps ? `${(nps / 1e6).toFixed(2)} M nodes/s` : "–";
      $("analysis-pv").textContent = sanLine(chess, info.pv);
      setEvalBar(score);
      if (!$("analysis-book").textContent) arrow(info.pv[0]);
    },
  });
}

// ---- Review -------------------------------------------------------------------

async function startReview() {
  const text = $("review-pgn").value.trim();
  const chess = new Chess();
  try {
    chess.loadPgn(text);
  } catch (e) {
    $("review-marks").textContent = `That is not a game in PGN: ${e.message}`;
    return;
  }
  if (!client.running) return;
  const r = state.review;
  stopAnalysis();
  stopPlayJobs();
  state.play.active = false;
  const headers = chess.getHeaders();
  const moves = chess.history({ verbose: true });
  setGame(headers.FEN || null, moves.map((m) => m.san));
  r.headers = headers;
  r.result = headers.Result || "*";
  r.scores = [];
  r.marks = [];
  r.running = true;
  r.cancelled = false;
  $("review-start").disabled = true;
  $("review-cancel").disabled = false;
  $("review-export").disabled = true;
  $("review-output").hidden = true;
  $("review-marks").textContent = "";
  const limit = $("review-limit").value;
  const depth = limit.startsWith("depth") ? Number(limit.slice(5)) : 0;
  const time = limit.startsWith("time") ? Number(limit.slice(4)) : 0;
  const total = state.history.length + 1;
  client.newGame();
  for (let ply = 0; ply < total && !r.cancelled; ply++) {
    state.ply = ply;
    render();
    const c = chessAt(ply);
    if (c.isGameOver()) {
      r.scores[ply] = finalScore(c);
    } else {
      r.scores[ply] = await evaluate(ply, c.turn() == "w", depth, time);
    }
    $("review-progress").value = (ply + 1) / total;
    drawGraph();
  }
  r.running = false;
  r.job = null;
  $("review-start").disabled = false;
  $("review-cancel").disabled = true;
  if (r.cancelled) return render();
  for (let i = 1; i < total; i++) r.marks[i - 1] = markMove(r.scores[i - 1], r.scores[i], i % 2 == 1 ? whiteStarts() : !whiteStarts());
  listMarks();
  drawGraph();
  $("review-export").disabled = false;
  render();
}

function whiteStarts() {
  return !state.startFen || state.startFen.split(" ")[1] != "b";
}

// The score (White's view) of the position after ply moves, searched to the
// depth or for the time given.
function evaluate(ply, whiteToMove, depth, time) {
  const r = state.review;
  let last = null, watchdog = 0;
  const job = client.search(positionFor(ply), `go infinite depth ${depth || 63}`, {
    onInfo: (info, h) => {
      last = info;
      clearTimeout(watchdog);
      // A search that stops short of the depth (a forced line) waits for "stop".
      watchdog = setTimeout(() => h.end(), 15000);
      if ((depth && info.depth >= depth) || info.score.mate !== undefined) h.end();
    },
  });
  r.job = job;
  let timer = 0;
  if (time) timer = setTimeout(() => job.end(), time);
  return job.done.then((res) => {
    clearTimeout(timer);
    clearTimeout(watchdog);
    const info = last || (res && res.infos[res.infos.length - 1]);
    return info ? whiteScore(info.score, whiteToMove) : { cp: 0 };
  });
}

function drawGraph() {
  const r = state.review;
  const n = state.history.length;
  const W = 600, H = 140;
  const x = (i) => (n ? (i / n) * W : 0);
  const y = (s) => H - expectedScore(s) * H;
  const pts = [];
  r.scores.forEach((s, i) => s && pts.push(`${x(i).toFixed(1)},${y(s).toFixed(1)}`));
  let dots = "";
  r.marks.forEach((m, i) => {
    if (m && r.scores[i + 1]) {
      const colour = { blunder: "#b00", mistake: "#d60", inaccuracy: "#a80" }[m.name];
      dots += `<circle cx="${x(i + 1).toFixed(1)}" cy="${y(r.scores[i + 1]).toFixed(1)}" r="4" fill="${colour}"><title>${m.name}</title></circle>`;
    }
  });
  const area = pts.length ? `<polygon points="0,${H} ${pts.join(" ")} ${x(r.scores.length - 1).toFixed(1)},${H}" fill="#fff" stroke="none"/>` : "";
  $("review-graph").innerHTML =
    `<svg viewBox="0 0 ${W} ${H}" preserveAspectRatio="none" role="img" aria-label="Expected result for White, move by move">` +
    `<rect width="${W}" height="${H}" fill="#555"/>${area}` +
    `<line x1="0" y1="${H / 2}" x2="${W}" y2="${H / 2}" stroke="#999" stroke-dasharray="4"/>` +
    `<polyline points="${pts.join(" ")}" fill="none" stroke="${"#2f6f4f"}" stroke-width="2"/>${dots}</svg>`;
}

function listMarks() {
  const list = $("review-marks");
  list.textContent = "";
  state.review.marks.forEach((m, i) => {
    if (!m) return;
    const li = document.createElement("li");
    li.className = m.name;
    li.tabIndex = 0;
    const num = `${Math.floor(i / 2) + 1}${i % 2 == 0 ? "." : "…"}`;
    li.textContent = `${num} ${state.history[i].san}${m.suffix} ${m.name} (−${(m.lossValue * 100).toFixed(0)}%)`;
    li.onclick = () => goToPly(i + 1);
    li.onkeydown = (e) => e.key == "Enter" && goToPly(i + 1);
    list.append(li);
  });
  if (!list.children.length) list.textContent = "No inaccuracies, mistakes or blunders.";
}

function exportReview() {
  const r = state.review;
  const pgn = reviewPgn(r.headers, state.history.map((h) => h.san), r.scores.slice(1), r.marks, r.result);
  const out = $("review-output");
  out.value = pgn;
  out.hidden = false;
  const link = $("review-download");
  if (link.href) URL.revokeObjectURL(link.href);
  link.href = URL.createObjectURL(new Blob([pgn], { type: "application/x-chess-pgn" }));
  link.hidden = false;
}

// ---- Settings and the engine ----------------------------------------------------

// How many men a table file covers, from its name ("KQvK.rtbw": 3).
function tableMen(name) {
  return (name.replace(/\..*$/, "").match(/[KQRBNP]/g) || []).length;
}

function iniText(s, syzygyMen) {
  return [
    "[ENGINE]", "MaxDepth=63", `Thread=${s.threads}`, "PostThinking=1", `HashSize=${s.hashMb}`, "HashPawnSize=2",
    "[BOOK]", "BookFile=/book/book.bin", `Book=${s.book && state.bookLoaded ? 1 : 0}`, "RandBook=1",
    "[TABLEBASE]", `Syzygy=${syzygyMen ? 1 : 0}`, "dtzPath=/syzygy", "wdlPath=/syzygy",
    `SyzygyMen=${Math.max(3, Math.min(7, syzygyMen || 5))}`,
    "[TIME]", "SuddenDeath=20", "MoreTime=5", "LessTime=5", "FastGame=5", "FastOpening=15", "",
  ].join("\n");
}

function notice(html, kind = "error") {
  const n = $("notice");
  n.className = kind;
  n.innerHTML = html;
  n.hidden = !html;
}

let expectedEnd = false;

async function startEngine() {
  const s = state.settings;
  state.engineReady = false;
  $("engine-status").textContent = "Starting the engine…";
  const files = {};
  state.bookLoaded = false;
  if (s.book) {
    const book = await getFile("book");
    if (book) {
      files["/book/book.bin"] = new Uint8Array(book.bytes);
      state.bookLoaded = book.name;
    }
  }
  let men = 0, tables = 0;
  if (s.syzygy) {
    for (const key of await listKeys()) {
      if (!key.startsWith("syzygy/")) continue;
      const f = await getFile(key);
      if (!f) continue;
      files[`/syzygy/${f.name}`] = new Uint8Array(f.bytes);
      men = Math.max(men, tableMen(f.name));
      tables++;
    }
  }
  expectedEnd = true;
  try {
    await client.start({ ini: iniText(s, men), files });
  } catch (e) {
    expectedEnd = false;
    engineFailed(e);
    return false;
  }
  expectedEnd = false;
  state.engineReady = true;
  const what = `${s.threads} thread${s.threads > 1 ? "s" : ""}, ${s.hashMb} MB table, ` +
               `book ${state.bookLoaded ? `on (${state.bookLoaded})` : "off"}, ` +
               `${tables ? `${tables} tablebase files` : "no tablebases"}`;
  $("engine-status").textContent = `Engine ready: ${what}`;
  notice("");
  return what;
}

function engineFailed(e) {
  const kind = e && e.kind;
  $("engine-status").textContent = "No engine";
  if (kind == "isolation") {
    explainIsolation();
  } else if (kind == "memory") {
    notice(`The browser refused the memory the engine needs for these settings
      (${state.settings.hashMb} MB table, ${state.settings.threads} threads): ${escapeHtml(e.message)}.
      Choose a smaller table or fewer threads in Settings.
      <button type="button" id="notice-small">Restart with a 16 MB table</button>`);
    $("notice-small").onclick = () => {
      state.settings.hashMb = 16;
      saveSettings(state.settings);
      fillSettings();
      startEngine().then(afterRestart);
    };
  } else {
    notice(`The engine could not start: ${escapeHtml((e && e.message) || String(e))}.
      <button type="button" id="notice-restart">Try again</button>`);
    $("notice-restart").onclick = () => startEngine().then(afterRestart);
  }
}

function engineEnded(end) {
  if (expectedEnd) return;
  state.engineReady = false;
  $("engine-status").textContent = "The engine stopped";
  const why = end.error ? end.error.message : `it ended with status ${end.code}`;
  notice(`The engine stopped (${escapeHtml(why)}). The game and its moves are kept.
    <button type="button" id="notice-restart">Restart the engine</button>`);
  $("notice-restart").onclick = () => startEngine().then(afterRestart);
  state.play.job = state.play.ponderJob = null;
  $("play-thinking").textContent = "";
}

function afterRestart(ok) {
  if (!ok) return;
  if (state.view == "analysis") startAnalysis();
  const p = state.play;
  if (state.view == "play" && p.active && !p.over && chessAt(state.history.length).turn() != p.human) engineMove();
}

function explainIsolation() {
  notice(`This page is not cross-origin isolated, so the engine cannot run here: its threads
    share memory (SharedArrayBuffer), which a browser allows only when the page is served with the
    headers <code>Cross-Origin-Opener-Policy: same-origin</code> and
    <code>Cross-Origin-Embedder-Policy: require-corp</code>. <code>make web-serve</code> serves it
    that way. The board works without the engine.`);
}

function escapeHtml(s) {
  return String(s).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
}

// The largest table the browser grants memory for (tried once, then kept).
let hashCap = 0;
function largestTable() {
  if (hashCap) return hashCap;
  hashCap = 16;
  for (let mb = 1024; mb >= 16; mb /= 2) {
    const bytes = (mb + 96 + state.settings.threads * 4) * MB;
    try {
      new WebAssembly.Memory({ initial: bytes / 65536, maximum: bytes / 65536, shared: true });
      hashCap = mb;
      break;
    } catch {
      // Smaller, then.
    }
  }
  return hashCap;
}

async function fillSettings() {
  const s = state.settings;
  $("set-threads").max = String(MAX_THREADS);
  $("set-threads").value = String(Math.min(s.threads, MAX_THREADS));
  $("set-threads-note").textContent = `This device has ${navigator.hardwareConcurrency || "?"} logical cores; up to ${MAX_THREADS} threads.`;
  const cap = typeof SharedArrayBuffer == "undefined" ? 16 : largestTable();
  const sel = $("set-hash");
  sel.textContent = "";
  for (let mb = 16; mb <= cap; mb *= 2) sel.append(new Option(`${mb} MB`, String(mb)));
  sel.value = String(Math.min(s.hashMb, cap));
  $("set-hash-note").textContent = `Up to ${cap} MB: what this browser grants.`;
  // Every field before the first wait: a choice made while storage answers must stand.
  $("set-book").checked = !!s.book;
  $("set-syzygy").checked = !!s.syzygy;
  $("play-ponder").checked = s.ponder !== false;
  const book = await getFile("book");
  $("set-book-note").textContent = book ? `Stored in this browser: ${book.name} (${(book.bytes.byteLength / MB).toFixed(1)} MB).` : "No book stored yet.";
  const keys = (await listKeys()).filter((k) => k.startsWith("syzygy/"));
  $("set-syzygy-note").textContent = keys.length ? `${keys.length} table files stored in this browser.` : "No tablebase files stored yet.";
}

async function applySettings(e) {
  e.preventDefault();
  const s = state.settings;
  s.threads = Math.max(1, Math.min(MAX_THREADS, Number($("set-threads").value) || 1));
  s.hashMb = Number($("set-hash").value) || 64;
  s.book = $("set-book").checked;
  s.syzygy = $("set-syzygy").checked;
  const status = $("settings-status");
  status.textContent = "Storing the files…";
  try {
    const bookFile = $("set-book-file").files[0];
    if (bookFile) await putFile("book", bookFile.name, await bookFile.arrayBuffer());
    for (const f of $("set-syzygy-files").files) await putFile(`syzygy/${f.name}`, f.name, await f.arrayBuffer());
  } catch (err) {
    status.textContent = `The browser would not store the files: ${err.message}`;
    return;
  }
  saveSettings(s);
  stopAnalysis();
  stopPlayJobs();
  status.textContent = "Restarting the engine with the new settings…";
  const what = await startEngine();
  status.textContent = what ? `The engine was restarted with the new settings: ${what}.` : "The engine did not restart: see the message above.";
  fillSettings();
  afterRestart(what);
}

// ---- Views and keys ----------------------------------------------------------------

function showView(view) {
  if (state.review.running && view != "review") {
    state.review.cancelled = true;
    if (state.review.job) state.review.job.stop();
  }
  if (state.view == "analysis" && view != "analysis") stopAnalysis();
  if (state.view == "play" && view != "play") pauseGame();
  state.view = view;
  for (const b of document.querySelectorAll("nav button")) b.setAttribute("aria-selected", String(b.dataset.view == view));
  for (const v of ["play", "analysis", "review", "settings"]) $(`view-${v}`).hidden = v != view;
  $("evalbar").style.visibility = view == "analysis" ? "visible" : "hidden";
  cg.setAutoShapes([]);
  if (view == "settings") fillSettings();
  if (view == "play") resumeGame();
  render();
  if (view == "analysis") startAnalysis();
}

function onKey(e) {
  if (e.target.closest("input, textarea, select") || e.ctrlKey || e.metaKey || e.altKey) return;
  const keys = { ArrowLeft: () => goToPly(state.ply - 1), ArrowRight: () => goToPly(state.ply + 1),
                 Home: () => goToPly(0), End: () => goToPly(state.history.length), f: flip };
  if (keys[e.key]) {
    e.preventDefault();
    keys[e.key]();
  }
}

function flip() {
  state.orientation = state.orientation == "white" ? "black" : "white";
  render();
}

function exportPgn() {
  const chess = chessAt(state.history.length);
  if (state.view == "play" && state.play.over) chess.header("Result", state.play.result || "*");
  $("pgn").value = chess.pgn();
}

// Reads the text of box by read, which throws on a text it rejects; the
// box then says why, and the result is null.
function readBox(box, read) {
  try {
    const result = read($(box).value);
    $(box).setCustomValidity("");
    return result;
  } catch (e) {
    $(box).setCustomValidity(e.message);
    $(box).reportValidity();
    return null;
  }
}

// A pasted game or position replaces the game, out of play.
function replaceGame(fen, moves) {
  stopPlayJobs();
  state.play.active = false;
  state.review.marks = [];
  setGame(fen, moves);
  render();
  positionChanged();
}

function loadPgnBox() {
  const chess = readBox("pgn", (text) => {
    const c = new Chess();
    c.loadPgn(text);
    return c;
  });
  if (chess) replaceGame(chess.getHeaders().FEN || null, chess.history());
}

function setFen() {
  const fen = readBox("fen", (text) => {
    new Chess(text.trim());
    return text.trim();
  });
  if (fen) replaceGame(fen, []);
}

function init() {
  cg = Chessground($("board"), {
    movable: { free: false, showDests: true, events: { after: onBoardMove } },
    premovable: { enabled: false },
    draggable: { enabled: true },
    selectable: { enabled: true },
    animation: { duration: 150 },
    drawable: { enabled: true },
  });
  for (const b of document.querySelectorAll("nav button")) b.onclick = () => showView(b.dataset.view);
  $("moves").onclick = (e) => {
    const b = e.target.closest("button[data-ply]");
    if (b) goToPly(Number(b.dataset.ply));
  };
  $("nav-first").onclick = () => goToPly(0);
  $("nav-back").onclick = () => goToPly(state.ply - 1);
  $("nav-forward").onclick = () => goToPly(state.ply + 1);
  $("nav-last").onclick = () => goToPly(state.history.length);
  $("flip").onclick = flip;
  $("takeback").onclick = takeBack;
  $("move-input").onkeydown = (e) => {
    if (e.key != "Enter") return;
    const chess = chessAt(state.ply);
    const before = state.history.length;
    userMove(parseMoveText(chess, e.target.value));
    if (state.history.length != before || state.ply == state.history.length) e.target.value = "";
  };
  $("fen-set").onclick = setFen;
  $("pgn-load").onclick = loadPgnBox;
  $("pgn-export").onclick = exportPgn;
  $("play-new").onclick = () => newGame(false);
  $("play-here").onclick = () => newGame(true);
  $("play-resign").onclick = () => {
    const p = state.play;
    if (p.active && !p.over) endGame("You resigned.", p.human == "w" ? "0-1" : "1-0");
  };
  $("play-ponder").onchange = (e) => {
    state.settings.ponder = e.target.checked;
    saveSettings(state.settings);
    if (!e.target.checked && state.play.ponderJob) {
      state.play.ponderJob.stop();
      state.play.ponderJob = null;
    }
  };
  $("analysis-toggle").onclick = () => {
    state.analysis.on = !state.analysis.on;
    $("analysis-toggle").textContent = state.analysis.on ? "Stop analysis" : "Analyse";
    if (state.analysis.on) startAnalysis();
    else stopAnalysis();
  };
  $("review-start").onclick = startReview;
  $("review-cancel").onclick = () => {
    state.review.cancelled = true;
    if (state.review.job) state.review.job.stop();
  };
  $("review-export").onclick = exportReview;
  $("settings-form").onsubmit = applySettings;
  $("set-syzygy-clear").onclick = async () => {
    await deleteFiles("syzygy/");
    fillSettings();
  };
  document.addEventListener("keydown", onKey);
  setInterval(tickClocks, 100);
  $("play-ponder").checked = state.settings.ponder !== false;
  showView("play");
  if (!window.crossOriginIsolated || typeof SharedArrayBuffer == "undefined") {
    $("engine-status").textContent = "No engine: the page is not cross-origin isolated";
    explainIsolation();
    return;
  }
  startEngine().then(afterRestart);
}

init();
