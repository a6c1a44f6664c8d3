#!/usr/bin/env bash
# Stands in for a Windows program under cmake/run-under-wine, with bash in Wine's place. Each
# start counts itself in COUNTER_FILE and behaves as the matching BEHAVIOUR says (the first for
# the first start, and so on).
#   stand_in_program.sh COUNTER_FILE BEHAVIOUR...
set -euo pipefail

counter_file=$1
shift
start=$(($(cat "$counter_file" 2>/dev/null || echo 0) + 1))
echo "$start" >"$counter_file"
behaviours=("$@")
behaviour=${behaviours[start - 1]:?"start ${start} has no behaviour"}

# Status 7 rather than 1, so the launcher is seen to keep the program's own status.
case $behaviour in
  silent-fail) exit 7 ;;
  silent-pass) exit 0 ;;
  pass) echo "[       OK ] stand-in passed" ;;
  fail) echo "[  FAILED  ] stand-in failed"; exit 7 ;;
  fail-on-stderr) echo "stand-in failed" >&2; exit 7 ;;
  *) echo "unknown behaviour: $behaviour" >&2; exit 2 ;;
esac
