# Turns README.md's shell blocks, from the heading "Do zero" on, into one bash script that runs
# them in order. A block is a fence opened by ```sh; a block whose last non-blank line before the
# fence is <!-- não executar: reason --> is left out (the reason is required). Each block is
# preceded by a call of readme_block LINE FIRST-LINE, which the script's preamble defines.
# Errors (no "Do zero", a marker without reason or without a block) go to standard error and
# end with status 2.
function fail(line, message) {
    print "README.md:" line ": " message > "/dev/stderr"
    failed = 1
    exit 2
}
function quoted(text) {
    gsub(/'/, "'\\''", text)
    return "'" text "'"
}
BEGIN { started = 0; inside = ""; marker = ""; markerLine = 0 }
inside == "other" {
    if ($0 ~ /^```[[:space:]]*$/) inside = ""
    next
}
inside == "sh" {
    if ($0 ~ /^```[[:space:]]*$/) {
        inside = ""
        print ""
        next
    }
    if (firstPending) {
        print "readme_block " blockLine " " quoted($0)
        firstPending = 0
    }
    print
    next
}
!started {
    if ($0 ~ /^#+[[:space:]]+Do zero/) started = 1
    next
}
/^<!-- não executar:/ {
    reason = $0
    sub(/^<!-- não executar:[[:space:]]*/, "", reason)
    sub(/[[:space:]]*-->[[:space:]]*$/, "", reason)
    if (reason == "" || $0 !~ /-->[[:space:]]*$/) fail(NR, "marcador \"não executar\" sem motivo: " $0)
    marker = reason
    markerLine = NR
    next
}
/^[[:space:]]*$/ { next }
/^```sh[[:space:]]*$/ {
    if (marker != "") {
        print "readme_skipped " NR " " quoted(marker)
        marker = ""
        inside = "other"
        next
    }
    inside = "sh"
    blockLine = NR + 1
    firstPending = 1
    next
}
{
    if (marker != "") {
        fail(markerLine, "marcador \"não executar\" que não vem logo antes de um bloco ```sh")
    }
}
/^```/ { inside = "other"; next }
END {
    if (failed) exit 2
    if (!started) {
        print "README.md: não há seção \"Do zero\"" > "/dev/stderr"
        exit 2
    }
    if (inside != "") {
        print "README.md: um bloco não foi fechado com ```" > "/dev/stderr"
        exit 2
    }
}
