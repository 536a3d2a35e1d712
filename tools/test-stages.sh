#!/bin/sh
# Runs `make test`'s stages in turn, each to its end whatever the others did, then one summary.
# test-stages.sh LOG_DIR NAME=TARGET...: each stage is `make TARGET`, its output shown and kept in
# LOG_DIR/NAME.log. The summary gives every stage's result and time, then the closing ctest line
# of each stage that ran ctest, and ends with "N passed, N failed" over the stages; the result is
# 1 when any stage failed.
set -u

[ $# -ge 2 ] || { echo "usage: test-stages.sh LOG_DIR NAME=TARGET..." >&2; exit 2; }
logs=$1
shift
mkdir -p "$logs"
make_command=${MAKE:-make}
# The browser tests' Python would hold its lines back while it writes into the log's pipe.
export PYTHONUNBUFFERED=1

passed=0
failed=0
results=""
for stage in "$@"; do
  name=${stage%%=*}
  target=${stage#*=}
  log="$logs/$name.log"
  start=$(date +%s)
  # The pipe to tee would hide make's result, so the result goes through a file of its own.
  { $make_command --no-print-directory "$target" 2>&1; echo $? >"$log.result"; } | tee "$log"
  seconds=$(($(date +%s) - start))
  if [ "$(cat "$log.result")" = 0 ]; then
    outcome=passed
    passed=$((passed + 1))
  else
    outcome=FAILED
    failed=$((failed + 1))
  fi
  rm -f "$log.result"
  results="$results$(printf '  %-10s %-6s %4d:%02d (%d s)' "$name" "$outcome" \
    $((seconds / 60)) $((seconds % 60)) "$seconds")
"
done

echo
echo "Every stage of make test (the logs are in $logs/):"
printf '%s' "$results"
for stage in "$@"; do
  name=${stage%%=*}
  closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$name.log" |
    tail -n 1)
  [ -z "$closing" ] || echo "$name: $closing"
done
echo "$# stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
