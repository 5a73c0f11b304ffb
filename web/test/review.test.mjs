// Game review's arithmetic: marks by the expected result given away, and the
// exported PGN with an evaluation for every move.
import { test } from "node:test";
import assert from "node:assert/strict";
import { Chess } from "chess.js";
import { expectedScore, markMove, reviewPgn, whiteScore, finalScore } from "../src/review.js";

test("marks follow the expected result the mover gave away, for either side", () => {
  const cases = [
    // before, after (White's view), White moved, mark
    [{ cp: 20 }, { cp: 10 }, true, null],
    [{ cp: 0 }, { cp: -60 }, true, "inaccuracy"],
    [{ cp: 0 }, { cp: -120 }, true, "mistake"],
    [{ cp: 0 }, { cp: -300 }, true, "blunder"],
    [{ cp: 0 }, { cp: 300 }, false, "blunder"],
    [{ cp: 0 }, { cp: -300 }, false, null],  // Black gained
    [{ mate: 3 }, { cp: 150 }, true, "blunder"],
    [{ cp: 900 }, { cp: 700 }, true, null],  // a won game stays won
    [{ cp: -50 }, { mate: -2 }, true, "blunder"],
  ];
  for (const [before, after, white, name] of cases) {
    const m = markMove(before, after, white);
    assert.equal(m ? m.name : null, name, `${JSON.stringify(before)} -> ${JSON.stringify(after)}, white ${white}`);
  }
});

test("scores turn to White's view, and a mated side's result is known", () => {
  assert.deepEqual(whiteScore({ cp: 35 }, false), { cp: -35 });
  assert.deepEqual(whiteScore({ mate: 2 }, false), { mate: -2 });
  const mated = new Chess("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  assert.equal(expectedScore(finalScore(mated)), 0);
  assert.equal(expectedScore({ cp: 0 }), 0.5);
});

test("the exported game has every move, each with its evaluation and its mark", () => {
  const sans = ["f3", "e5", "g4", "Qh4#"];
  const scores = [{ cp: -40 }, { cp: -35 }, { mate: -1 }, { mate: 0, whiteWins: false }];
  const marks = [null, null, { nag: "$4" }, null];
  const pgn = reviewPgn({ White: 'A "quoted"' }, sans, scores, marks, "0-1");
  assert.match(pgn, /\[White "A 'quoted'"\]/);
  assert.match(pgn.replace(/\s+/g, " "), /1\. f3 \{ \[%eval -0\.40\] \} e5 \{ \[%eval -0\.35\] \} 2\. g4 \$4 \{ \[%eval #-1\] \} Qh4# \{ \[%eval #-0\] \} 0-1/);
  const chess = new Chess();
  chess.loadPgn(pgn);
  assert.deepEqual(chess.history(), sans);
  for (const line of pgn.split("\n")) assert.ok(line.length <= 80, line);
});
