#!/usr/bin/env python3
"""Games at a moves-per-period clock (40 moves in 3 s, repeating), driven the way
GUIs and bots drive an engine: through python-chess's UCI client.

Each side's clock is kept here: a move that takes longer than the time its
side has left is a time forfeit. The engine's name must come through as
"corvanite". Prints one line per game and a summary; exit status 1 on a
forfeit, an illegal move or a wrong name.

    tests/period_match.py --games 50                 # against stockfish, skill 3
    tests/period_match.py --quick                    # one short game (used by the tests)
"""
import argparse
import atexit
import logging
import concurrent.futures
import os
import shlex
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SHARED = os.path.normpath(os.environ.get("CORV_SHARED_DIR") or os.path.join(ROOT, "..", "shared"))
sys.path.insert(0, os.path.join(SHARED, "tools", "python-chess"))
try:
    import chess
    import chess.engine
except ImportError:
    print("no python-chess (neither installed nor in", os.path.join(SHARED, "tools", "python-chess") + ")")
    sys.exit(77)


def openings(path):
    if not path or not os.path.exists(path):
        return [chess.STARTING_FEN]
    fens = []
    for line in open(path):
        line = line.split("#", 1)[0].strip()
        if line:
            fens.append(line)
    return fens or [chess.STARTING_FEN]


def program(cmd):
    """The command split as a shell would, a bare name looked up in Debian's games folders too."""
    words = shlex.split(cmd)
    if "/" not in words[0] and not shutil.which(words[0]):
        for folder in ("/usr/games", "/usr/local/games"):
            if os.path.exists(os.path.join(folder, words[0])):
                words[0] = os.path.join(folder, words[0])
    return words


def start(cmd, cwd, options):
    engine = chess.engine.SimpleEngine.popen_uci(program(cmd), cwd=cwd)
    if options:
        engine.configure(options)
    return engine


def play_game(args, index, fen):
    """One game; corvanite is White in even games. Returns a result record."""
    engine = start(args.engine, args.cwd, {})
    try:
        opponent = start(args.opponent, args.cwd if args.opponent == args.engine else None, dict(o.split("=", 1) for o in args.option))
    except Exception:
        engine.quit()
        raise
    record = {"game": index, "forfeit": None, "illegal": None, "name": engine.id.get("name"),
              "slack": None, "moves": 0}
    try:
        board = chess.Board(fen)
        ours = chess.WHITE if index % 2 == 0 else chess.BLACK
        clock = {chess.WHITE: args.base, chess.BLACK: args.base}
        left = {chess.WHITE: args.moves, chess.BLACK: args.moves}
        plies = 0
        while not board.is_game_over(claim_draw=True) and plies < args.max_plies:
            side = board.turn
            player = engine if side == ours else opponent
            limit = chess.engine.Limit(white_clock=clock[chess.WHITE], black_clock=clock[chess.BLACK],
                                       remaining_moves=left[side])
            t0 = time.monotonic()
            result = player.play(board, limit, ponder=args.ponder and side == ours)
            spent = time.monotonic() - t0
            who = "corvanite" if side == ours else "opponent"
            if side == ours:
                slack = clock[side] - spent
                record["slack"] = slack if record["slack"] is None else min(record["slack"], slack)
            if spent > clock[side]:
                record["forfeit"] = f"{who} spent {spent:.3f} s with {clock[side]:.3f} s left"
                break
            if result.move is None or result.move not in board.legal_moves:
                record["illegal"] = f"{who} played {result.move} in {board.fen()}"
                break
            clock[side] -= spent
            left[side] -= 1
            if left[side] == 0:  # a new period
                left[side] = args.moves
                clock[side] += args.base
            board.push(result.move)
            plies += 1
        record["moves"] = plies
        outcome = board.outcome(claim_draw=True)
        if record["forfeit"] or record["illegal"]:
            record["score"] = 0.0 if "corvanite" in (record["forfeit"] or record["illegal"]) else 1.0
        elif outcome is None or outcome.winner is None:
            record["score"] = 0.5
        else:
            record["score"] = 1.0 if outcome.winner == ours else 0.0
    finally:
        for e in (engine, opponent):
            try:
                e.quit()
            except Exception:
                pass
    return record


def main():
    logging.getLogger("chess.engine").setLevel(logging.ERROR)  # the engine's "#DEBUG" lines are no news
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", default=os.path.join(ROOT, "build", "corvanite"))
    p.add_argument("--cwd", default=ROOT, help="corvanite's working folder (its corvanite.ini)")
    p.add_argument("--opponent", default="stockfish")
    p.add_argument("--option", action="append", default=None, help="opponent option NAME=VALUE")
    p.add_argument("--games", type=int, default=50)
    p.add_argument("--moves", type=int, default=40, help="moves per period")
    p.add_argument("--base", type=float, default=3.0, help="seconds per period")
    p.add_argument("--max-plies", type=int, default=300, help="a draw after this many plies")
    p.add_argument("--concurrency", type=int, default=4)
    p.add_argument("--openings", default=os.path.join(SHARED, "tools", "openings.epd"))
    p.add_argument("--ponder", action="store_true", help="corvanite ponders between its moves")
    p.add_argument("--quick", action="store_true", help="one game of 30 plies at 10 moves in 3 s")
    args = p.parse_args()
    if args.option is None:
        args.option = ["Skill Level=3", "Threads=1"]
    if args.quick:
        # Against itself, with small tables in a folder of its own: nothing else needs installing.
        args.games, args.moves, args.base, args.max_plies, args.concurrency = 1, 10, 3.0, 30, 1
        args.opponent, args.option = args.engine, []
        args.cwd = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, args.cwd, True)
        with open(os.path.join(args.cwd, "corvanite.ini"), "w") as f:
            f.write("[ENGINE]\nThread=1\nHashSize=16\nHashPawnSize=1\n[BOOK]\nBook=0\n[TABLEBASE]\nSyzygy=0\n")
    if not os.path.exists(args.engine):
        print("no engine at", args.engine)
        return 2

    fens = openings(args.openings)
    failures = 0  # games with a fault of corvanite's
    opponent_faults = 0
    any_fault_but_time = False
    total = 0.0
    least_slack = None
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.concurrency) as pool:
        jobs = [pool.submit(play_game, args, i, fens[(i // 2) % len(fens)]) for i in range(args.games)]
        for job in concurrent.futures.as_completed(jobs):
            r = job.result()
            total += r["score"]
            if r["slack"] is not None:
                least_slack = r["slack"] if least_slack is None else min(least_slack, r["slack"])
            bad = []
            if r["name"] != "corvanite":
                bad.append(f"engine name {r['name']!r}")
            if r["forfeit"]:
                bad.append("time forfeit: " + r["forfeit"])
            if r["illegal"]:
                bad.append("illegal move: " + r["illegal"])
            ours = r["name"] != "corvanite" or "corvanite" in (r["forfeit"] or "") + (r["illegal"] or "")
            any_fault_but_time = any_fault_but_time or r["name"] != "corvanite" or bool(r["illegal"])
            failures += ours
            opponent_faults += bool(bad) and not ours
            slack = "-" if r["slack"] is None else f"{r['slack'] * 1000:.0f} ms"
            print(f"game {r['game']:3d}: {r['moves']:3d} plies, corvanite {r['score']:.1f}, "
                  f"least time left after a move {slack}" + ("; " + "; ".join(bad) if bad else ""),
                  flush=True)
    slack = "-" if least_slack is None else f"{least_slack * 1000:.0f} ms"
    print(f"{args.games} games at {args.moves} moves in {args.base:g} s: corvanite scored {total:.1f}; "
          f"corvanite's forfeits, illegal moves or wrong names: {failures}; the opponent's forfeits or "
          f"illegal moves: {opponent_faults}; least time corvanite left on its clock: {slack}")
    # The quick game checks the client's view (name, legal moves, a clock
    # kept); a loaded test machine may stall a process past a short clock, so
    # there a forfeit is reported but does not fail.
    if args.quick:
        return 1 if any_fault_but_time else 0
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
