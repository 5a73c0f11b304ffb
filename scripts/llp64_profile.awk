# Copies each function of a Linux (LP64) clang profile in text form under the
# name Windows (LLP64) gives it, where long and unsigned long (l, m) are long
# long (x, y). clang's remapping file matches only names that demangle, so not
# "file.cpp:_Z..." (the search, the move maker and the table would build
# without their profile), and it missed some that do (half the evaluation's).
# The original stays beside each copy for what Windows spells alike.
# Usage: awk -f scripts/llp64_profile.awk profile.txt  (llvm-profdata merge --text)

# The mangled name s with 64-bit long spelled as long long. The walk follows the
# mangling's layout: a length and that many characters of identifier, copied.
function llp64(s,    out, i, n, c, len, k) {
    out = ""; i = 1; n = length(s)
    while (i <= n) {
        c = substr(s, i, 1)
        if (c ~ /[0-9]/) {
            len = 0
            while (i <= n && substr(s, i, 1) ~ /[0-9]/) { len = len * 10 + substr(s, i, 1); i++ }
            out = out len substr(s, i, len); i += len
        } else if ((c == "S" || c == "T") && substr(s, i + 1, 1) ~ /[0-9A-Z_]/ && index(substr(s, i + 1), "_") > 0) {
            # a substitution or template parameter: its index up to the underscore
            k = index(substr(s, i + 1), "_")
            out = out substr(s, i, k + 1); i += k + 1
        } else if (c == "L" && substr(s, i + 1, 1) !~ /[0-9_Z]/) {
            # a literal: its type, then its value up to E
            k = index(substr(s, i + 2), "E")
            out = out "L" llp64(substr(s, i + 1, 1)) substr(s, i + 2, k); i += k + 2
        } else if (c == "U" && substr(s, i + 1, 1) == "l") {
            out = out "Ul"; i += 2  # a lambda's parameters follow
        } else if (c == "c" && substr(s, i + 1, 2) == "lE") {
            out = out "cl"; i += 2  # the call operator
        } else if (c == "m") {
            out = out "y"; i++
        } else if (c == "l") {
            out = out "x"; i++
        } else {
            out = out c; i++
        }
    }
    return out
}

BEGIN { RS = ""; ORS = "\n\n" }
{
    print
    name = $0; sub(/\n.*/, "", name)
    p = index(name, ":")
    if (substr(name, p + 1, 2) != "_Z") next
    win = substr(name, 1, p) llp64(substr(name, p + 1))
    if (win != name) print win substr($0, length(name) + 1)
}
