// Game review: scores as expected results, the marks for moves that lose some
// of it, and the game as PGN with the engine's evaluation of every move.

// A score from White's point of view: {cp} or {mate} (moves, + for White;
// 0 for a side already mated, with whiteWins).
// The expected result for White, 0..1, on the logistic curve that maps a
// pawn's advantage to about 60% (the curve lichess uses for its accuracy).
export function expectedScore(score) {
  if (score.mate !== undefined) return score.mate > 0 || (score.mate == 0 && score.whiteWins) ? 1 : 0;
  return 1 / (1 + Math.exp(-0.00368208 * score.cp));
}

// The marks by the expected result the mover gave away.
export const MARKS = [
  { name: "blunder", loss: 0.15, nag: "$4", suffix: "??" },
  { name: "mistake", loss: 0.1, nag: "$2", suffix: "?" },
  { name: "inaccuracy", loss: 0.05, nag: "$6", suffix: "?!" },
];

// The mark of a move by the side whiteMoved, between the scores (White's view)
// before and after it; null for a good move.
export function markMove(before, after, whiteMoved) {
  const e0 = expectedScore(before), e1 = expectedScore(after);
  const loss = whiteMoved ? e0 - e1 : e1 - e0;
  for (const m of MARKS) if (loss >= m.loss) return { ...m, lossValue: loss };
  return null;
}

// A score as a UCI line gives it (the side to move's view) turned to White's.
export function whiteScore(score, whiteToMove) {
  if (score.mate !== undefined) return { mate: whiteToMove ? score.mate : -score.mate };
  return { cp: whiteToMove ? score.cp : -score.cp };
}

// The text of a [%eval] comment: pawns with two decimals, or #N for a mate.
export function evalText(score) {
  if (score.mate === 0) return score.whiteWins ? "#0" : "#-0";
  if (score.mate !== undefined) return `#${score.mate}`;
  return (score.cp / 100).toFixed(2);
}

// The score of a position without moves (White's view): mated, with the
// winner, or stalemate.
export function finalScore(chess) {
  if (chess.isCheckmate()) return { mate: 0, whiteWins: chess.turn() == "b" };
  return { cp: 0 };
}

// The PGN of a game: its headers, then every move with its evaluation after it
// (scores[i] is the position after move i, White's view) and its mark.
export function reviewPgn(headers, sans, scores, marks, result) {
  const out = [];
  const h = { Event: "?", Site: "?", Date: "????.??.??", Round: "?", White: "?", Black: "?", ...headers };
  h.Result = result || h.Result || "*";
  // Quotes in a value become apostrophes: PGN's escaped quote trips many
  // readers (chess.js among them), and the page reads its own exports back.
  for (const [k, v] of Object.entries(h)) out.push(`[${k} "${String(v).replace(/\\/g, "").replace(/"/g, "'")}"]`);
  out.push("");
  const words = [];
  sans.forEach((san, i) => {
    if (i % 2 == 0) words.push(`${i / 2 + 1}.`);
    words.push(san + (marks[i] ? ` ${marks[i].nag}` : ""));
    if (scores[i]) words.push(`{ [%eval ${evalText(scores[i])}] }`);
  });
  words.push(h.Result);
  // Lines of at most 80 characters, as PGN export format asks.
  let line = "";
  for (const w of words) {
    if (line && line.length + 1 + w.length > 79) {
      out.push(line);
      line = w;
    } else {
      line = line ? `${line} ${w}` : w;
    }
  }
  if (line) out.push(line);
  return out.join("\n") + "\n";
}
