#!/bin/sh
# Makes the wine prefix and leaves one wine server running for the tests; it goes by
# itself a minute after the last program, should the run die before stopping it. Wine's
# daemons must not hold CTest's output pipe open, or CTest waits for them forever, so
# what they say goes to a file, shown when they fail (wine refuses a prefix of another
# user's, for one).
set -e
mkdir -p "$WINEPREFIX"
log=$WINEPREFIX/start.log
started() {
  status=0
  "$@" </dev/null >"$log" 2>&1 || status=$?
}
failed() {
  echo "wine-start.sh: $* failed with status $status:"
  cat "$log"
  exit 1
}
started wineserver -p60
if [ "$status" != 0 ]; then
  # A server of this prefix's that is up already, as within a minute of a run cut short,
  # serves as well as a new one: wineserver -p fails then, saying nothing.
  if wineserver -k0 2>/dev/null; then
    echo "wine-start.sh: the prefix's wine server runs already, and serves"
  else
    failed "wineserver -p60, with no server of $WINEPREFIX up,"
  fi
fi
started "$@" wineboot --init
[ "$status" = 0 ] || failed "$* wineboot --init"
