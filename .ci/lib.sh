# shellcheck shell=bash
# What .ci/check and .ci/run share: each check is a shell function, run in a subshell that
# stops at its first failing command; each command is echoed, and its output is shown only
# when it fails, less the tests that passed, so that the log ends at what failed. A summary
# closes it: the checks counted, then those that failed. The caller's shell must not stop
# at a failure (set +e): a failing check is counted, and the next one runs.
set +e -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck disable=SC2034 # for the scripts that source this file
jobs=$(nproc)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
passed=0
failed=0
failures=()

# check NAME FUNCTION [ARG...]
check() {
  local name=$1
  shift
  printf '\n== %s\n' "$name"
  (
    set -e
    "$@"
  )
  if (($? == 0)); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
    printf 'FAILED: %s\n' "$name"
  fi
}

# fails WHY: a check that cannot pass here, saying why.
fails() {
  echo "FAILED: $*"
  return 1
}

# leave_out NAME WHY: a check that this machine cannot run.
leave_out() {
  printf '\n== %s\nleft out: %s\n' "$1" "$2"
}

# run [--shows PATTERN] COMMAND...: echoed, its output kept in the log; while it runs, a
# line every 30 s with how long it has taken and the last line it wrote, which says how
# far along it is. When it passes, the log shows what the project's own messages left out,
# and the lines that match PATTERN, its tool's summary: none fails it, as a tool reworded.
run() {
  local shows=""
  if [[ $1 == --shows ]]; then
    shows=$2
    shift 2
  fi
  echo "+ $*"
  local start=$SECONDS next=$((SECONDS + 30)) pid status=0 last
  "$@" >"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS >= next)) && kill -0 "$pid" 2>/dev/null; then
      next=$((SECONDS + 30))
      last=$(tail -n 1 "$log" | tr -d '\r' | cut -c 1-100)
      echo "  ... $((SECONDS - start)) s: $last"
    fi
  done
  wait "$pid" || status=$?
  if ((status == 0)); then
    grep -E 'left out' "$log" || true
    if [[ -n $shows ]] && ! grep -E "$shows" "$log"; then
      echo "FAILED: $* passed, but printed no line like /$shows/, its summary"
      return 1
    fi
  else
    grep -vE '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)' "$log"
    echo "FAILED: $*"
    return 1
  fi
}

# configured_version FOLDER: the version that FOLDER's build was configured with.
configured_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

# Fails unless all the files named have one SHA-256.
same_bytes() {
  sha256sum "$@"
  (($(sha256sum "$@" | cut -d ' ' -f 1 | sort -u | wc -l) == 1)) || {
    echo "FAILED: $* differ"
    return 1
  }
}

# Set apart from the last check's output, so that none of it reads as the summary's.
summary() {
  printf '\n== summary: %d passed, %d failed\n' "$passed" "$failed"
  for name in "${failures[@]}"; do printf 'failed: %s\n' "$name"; done
  ((failed == 0))
}
