# Prints `make help`: each Makefile target and variable with the `## ` line written just above it.
# A target with none is listed as undocumented, so a new one shows up until it says what it does.
function flush_doc() { doc = "" }
/^## / { doc = substr($0, 4); next }
# A variable the caller may set: NAME ?= default.
/^[A-Za-z_][A-Za-z0-9_]* *\?=/ {
    name = $1; sub(/\?=.*/, "", name)
    variables[++nvariables] = sprintf("  %-18s %s", name, doc == "" ? "(undocumented)" : doc)
    flush_doc(); next
}
# A rule: one or more names before a single colon (not := nor a .SPECIAL target).
/^[A-Za-z0-9_-][A-Za-z0-9_. -]*:([^=]|$)/ {
    line = $0; sub(/:.*/, "", line)
    count = split(line, names, " ")
    for (i = 1; i <= count; ++i)
        targets[++ntargets] = sprintf("  %-18s %s", names[i], doc == "" ? "(undocumented)" : doc)
    flush_doc(); next
}
{ flush_doc() }
END {
    print "Targets (make TARGET):"
    for (i = 1; i <= ntargets; ++i) print targets[i]
    print ""
    print "Variables (make TARGET NAME=value):"
    for (i = 1; i <= nvariables; ++i) print variables[i]
}
