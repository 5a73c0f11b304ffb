#!/usr/bin/env python3
"""Drives an engine through a scripted conversation and checks its answers.

    tests/common/uci_session.py [--quiet] -e 'COMMAND' [--cwd DIR] SCRIPT

COMMAND is split as a shell would (a runner such as wine may come first). Each
line of SCRIPT is one step; blank lines and lines starting with # are skipped:

    > TEXT                 send TEXT and a line end
    expect SECONDS REGEX   a line printed from here on matches REGEX within SECONDS
                           (the lines up to it are passed over); named groups are
                           kept and shown at the end
    absent SECONDS REGEX   for SECONDS no line printed from here on matches REGEX;
                           the lines stay for the next step
    exit SECONDS STATUS    the engine ends within SECONDS with STATUS

Line ends are read without CR. Exit status 0 when every step passed; on a
failure the step and the engine's last lines are printed and the status is 1.
"""
import argparse
import re
import shlex
import subprocess
import sys
import threading
import time


class Engine:
    def __init__(self, command, cwd):
        self.proc = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.lines = []
        self.ended = False
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.proc.stdout:
            with self.cond:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))
                self.cond.notify_all()
        with self.cond:
            self.ended = True
            self.cond.notify_all()

    def send(self, text):
        try:
            self.proc.stdin.write((text + "\n").encode())
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            pass  # an engine that has ended fails the next expect

    def find(self, start, pattern, deadline):
        """The first line from `start` on that matches, and its match, waiting until `deadline`."""
        with self.cond:
            i = start
            while True:
                while i < len(self.lines):
                    match = pattern.search(self.lines[i])
                    if match:
                        return i, match
                    i += 1
                left = deadline - time.monotonic()
                if left <= 0 or self.ended:
                    return None, None
                self.cond.wait(left)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def run(args):
    steps = []
    with open(args.script) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                steps.append((number, line))
    engine = Engine(shlex.split(args.engine), args.cwd)
    cursor, found = 0, {}
    try:
        for number, line in steps:
            where = f"{args.script}:{number}: {line}"
            if line.startswith(">"):
                engine.send(line[1:].strip())
                if not args.quiet:
                    print(line)
                continue
            word, seconds, rest = (line.split(None, 2) + ["", ""])[:3]
            deadline = time.monotonic() + float(seconds)
            if word == "expect":
                i, match = engine.find(cursor, re.compile(rest), deadline)
                if i is None:
                    return fail(where, "no such line", engine, cursor)
                found.update({k: v for k, v in match.groupdict().items() if v is not None})
                if not args.quiet:
                    print(f"  {engine.lines[i]}")
                cursor = i + 1
            elif word == "absent":
                i, _ = engine.find(cursor, re.compile(rest), deadline)
                if i is not None:
                    return fail(where, f"printed: {engine.lines[i]}", engine, cursor)
            elif word == "exit":
                try:
                    status = engine.proc.wait(max(0.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    return fail(where, "still running", engine, cursor)
                if status != int(rest):
                    return fail(where, f"exit status {status}", engine, cursor)
            else:
                return fail(where, "unknown step", engine, cursor)
    finally:
        engine.stop()
    shown = ", ".join(f"{k} {v}" for k, v in sorted(found.items()))
    print(f"{len(steps)} steps passed" + (f" ({shown})" if shown else ""))
    return 0


def fail(where, what, engine, cursor):
    print(f"FAIL {where}: {what}")
    with engine.cond:
        tail = engine.lines[max(0, cursor - 5):][-20:]
    for line in tail:
        print(f"  | {line}")
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-e", "--engine", required=True, help="the engine's command line")
    parser.add_argument("--cwd", default=None, help="the engine's working folder")
    parser.add_argument("--quiet", action="store_true", help="print only the result")
    parser.add_argument("script")
    return run(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
