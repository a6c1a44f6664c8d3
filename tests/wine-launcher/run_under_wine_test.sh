#!/usr/bin/env bash
# cmake/run-under-wine with bash in Wine's place and a stand-in program whose starts print nothing
# and fail, or pass, or fail saying so: only the silent failures are started again, at most twice,
# each one announced and logged, and the launcher ends as the last start did.
#   run_under_wine_test.sh LAUNCHER
set -euo pipefail

launcher=$1
stand_in=$(cd "$(dirname "$0")" && pwd)/stand_in_program.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
expect() {
  local case_name=$1 what=$2 wanted=$3 got=$4
  if [[ "$got" != "$wanted" ]]; then
    echo "FAILED [$case_name] $what: wanted '$wanted', got '$got'"
    failures=$((failures + 1))
  fi
}

# Behaviours of the successive starts | the launcher's status | starts made | what the launcher's
# standard output (out:) or standard error (err:) carries from the last start, or - for nothing.
while IFS='|' read -r behaviours wanted_status wanted_starts wanted_text; do
  rm -f "$work"/*
  status=0
  # shellcheck disable=SC2086  # the behaviours are one word each
  TORLU_WINE_RETRY_LOG="$work/retries" "$launcher" bash "$stand_in" "$work/counter" $behaviours \
    >"$work/out" 2>"$work/err" || status=$?

  expect "$behaviours" "status" "$wanted_status" "$status"
  expect "$behaviours" "starts" "$wanted_starts" "$(cat "$work/counter")"
  touch "$work/retries"
  expect "$behaviours" "logged restarts" "$((wanted_starts - 1))" "$(wc -l <"$work/retries")"
  for ((start = 1; start < wanted_starts; start++)); do
    line=$(sed -n "${start}p" "$work/retries")
    expect "$behaviours" "restart line names the program" "yes" \
      "$([[ "$line" == *"stand_in_program.sh"* ]] && echo yes || echo "no: $line")"
    expect "$behaviours" "restart line names the start" "yes" \
      "$([[ "$line" == *"(start ${start} of 3)"* ]] && echo yes || echo "no: $line")"
    expect "$behaviours" "restart line on standard error" "yes" \
      "$(grep -qxF "$line" "$work/err" && echo yes || echo no)"
  done
  case $wanted_text in
    -) expect "$behaviours" "standard output" "" "$(cat "$work/out")" ;;
    out:*) expect "$behaviours" "standard output" "${wanted_text#out:}" "$(cat "$work/out")" ;;
    err:*) expect "$behaviours" "standard error" "yes" \
      "$(grep -qxF "${wanted_text#err:}" "$work/err" && echo yes || echo no)" ;;
  esac
done <<'CASES'
silent-fail pass|0|2|out:[       OK ] stand-in passed
silent-fail silent-fail pass|0|3|out:[       OK ] stand-in passed
silent-fail silent-fail silent-fail|7|3|-
silent-fail fail|7|2|out:[  FAILED  ] stand-in failed
fail|7|1|out:[  FAILED  ] stand-in failed
fail-on-stderr|7|1|err:stand-in failed
silent-pass|0|1|-
CASES

if ((failures > 0)); then
  echo "$failures expectation(s) failed"
  exit 1
fi
echo "All cases behaved as expected."
