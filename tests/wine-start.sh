#!/bin/sh
# Makes the wine prefix and leaves one wine server running for the tests; it goes by
# itself a minute after the last program, should the run die before stopping it. Wine's
# daemons must not hold CTest's output pipe open, or CTest waits for them forever.
set -e
mkdir -p "$WINEPREFIX"
wineserver -p60 </dev/null >/dev/null 2>&1
if ! "$@" wineboot --init </dev/null >"$WINEPREFIX/start.log" 2>&1; then
  cat "$WINEPREFIX/start.log"
  exit 1
fi
