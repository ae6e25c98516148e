#!/usr/bin/env bash
# Runs a command with a private 64-bit Wine ready for it: HOME and
# WINEPREFIX inside BUILD_DIR, Wine's debug output off, no Mono, Gecko or
# menu entries. The prefix is made afresh for each run; one wineserver
# stays up for the whole command and is stopped afterwards.
# Usage: scripts/with-wine.sh BUILD_DIR COMMAND [ARGS...]
# Exports WINE (the wine64 loader) and WINEPREFIX for the command.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 BUILD_DIR COMMAND [ARGS...]" >&2; exit 2; }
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

# A server of our own, kept until the command ends; its prefix made first.
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
trap cleanup EXIT
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME"
"$WINE" wineboot --init >/dev/null 2>&1
wineserver -w
wineserver -p
# The first program that needs the desktop starts explorer.exe, which keeps
# the standard handles it inherits: started here, it holds no test's pipe.
"$WINE" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null || true
"$@"
