#!/bin/sh
# Makes the wine prefix and leaves one wine server running for the tests; it goes by
# itself a minute after the last program, should the run die before stopping it. Wine's
# daemons must not hold CTest's output pipe open, or CTest waits for them forever, so
# what they say goes to a file, shown when they fail (wine refuses a prefix of another
# user's, for one).
set -e
mkdir -p "$WINEPREFIX"
started() {
  if ! "$@" </dev/null >"$WINEPREFIX/start.log" 2>&1; then
    echo "wine-start.sh: $* failed:"
    cat "$WINEPREFIX/start.log"
    exit 1
  fi
}
started wineserver -p60
started "$@" wineboot --init
