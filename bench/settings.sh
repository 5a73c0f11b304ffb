# Sourced by the bench scripts: the settings file of a measuring run, without
# book, tablebases or thinking lines, so that only the search is timed.
# BenchSettings FOLDER [THREADS (1)] [HASH_MB (16)]: writes FOLDER/corvanite.ini.
BenchSettings() {
    mkdir -p "$1"
    cat >"$1/corvanite.ini" <<INI
[ENGINE]
Thread=${2:-1}
HashSize=${3:-16}
HashPawnSize=4
PostThinking=0
[BOOK]
Book=0
[TABLEBASE]
Syzygy=0
INI
}
