# Sourced by the measuring scripts (and the fast-build recipe): the settings of
# a measuring run, the figures of corvanite's output, and the one median.

# BenchSettings FOLDER [THREADS (1)] [HASH_MB (16)] [PAWN_MB (4)]: writes
# FOLDER/corvanite.ini without book, tablebases or thinking lines, so that only
# the search is timed.
BenchSettings() {
    mkdir -p "$1"
    cat >"$1/corvanite.ini" <<INI
[ENGINE]
Thread=${2:-1}
HashSize=${3:-16}
HashPawnSize=${4:-4}
PostThinking=0
[BOOK]
Book=0
[TABLEBASE]
Syzygy=0
INI
}

# BenchFigure NAME [FILE]: the number of the last "NAME: N" line of a bench
# output (corvanite's and stockfish's), e.g. "Nodes searched", "Nodes/second".
BenchFigure() {
    sed -n "s|^$1 *: *\([0-9][0-9]*\).*|\1|p" "${2:--}" | tail -n 1
}

# Median: of the numbers on standard input, one a line: the middle one, the
# lower of the two middle ones for an even count (always a measured value).
Median() {
    sort -g | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]}'
}
