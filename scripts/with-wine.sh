#!/usr/bin/env bash
# Runs a command with a private 64-bit Wine ready for it: HOME and
# WINEPREFIX inside BUILD_DIR, Wine's debug output off, no Mono, Gecko or
# menu entries. The prefix is made afresh for each run; one wineserver
# stays up for the whole command and is stopped afterwards.
# Usage: scripts/with-wine.sh BUILD_DIR COMMAND [ARGS...]
# Exports WINE (the wine64 loader) and WINEPREFIX for the command.
# A test suite that shares one prefix between many processes uses it in steps:
#   scripts/with-wine.sh --start BUILD_DIR         a fresh prefix, its server kept
#   scripts/with-wine.sh --run BUILD_DIR EXE [ARG...]  wine64 EXE there (exec'd: same pid)
#   scripts/with-wine.sh --stop BUILD_DIR          the server stopped
set -euo pipefail
mode=once
case "${1:-}" in
  --start | --run | --stop) mode=${1#--}; shift ;;
esac
[[ $# -ge 1 && ($mode != once || $# -ge 2) ]] ||
  { echo "usage: $0 [--start|--run|--stop] BUILD_DIR [COMMAND [ARGS...]]" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

export WINE=/usr/lib/wine/wine64
export HOME=$build/wine-home
export WINEPREFIX=$build/wine-prefix
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[[ -x $WINE ]] || { echo "$0: $WINE is missing (wine64)" >&2; exit 1; }

stop_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
case $mode in
  run) exec "$WINE" "$@" ;;
  stop) stop_server; exit 0 ;;
esac

# A server of our own, kept until the command ends (or until --stop); its
# prefix made first.
[[ $mode == once ]] && trap stop_server EXIT
stop_server
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME"
"$WINE" wineboot --init >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
# Tests that each bring an X server of their own (--start) leave the
# desktop to the first program that shows a window: made without a display,
# it would have none for any window. Their output goes to files, not pipes.
if [[ $mode == start ]]; then
  "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  exit 0
fi
# The first program that needs the desktop starts explorer.exe, which keeps
# the standard handles it inherits: started here, it holds no test's pipe.
"$WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true
"$@"
