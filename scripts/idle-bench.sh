#!/usr/bin/env bash
# What swarm costs while nobody sees it: the CPU share (utime + stime from
# /proc/PID/stat, as % of one core) over SECONDS (10) while the window is
# visible and then while it is minimised, on a private Xvfb with openbox:
# under X11 (SWARM), under Wine (SWARM_EXE, with the wineserver's share
# added) and under weston, printed side by side.
#
# Each row is one line, as printed by
#   printf '%-24s %10.1f %10.1f\n' NAME VISIBLE MINIMISED
# (percent of one core, without the % sign). scripts/idle-bench-weston.sh,
# when it exists, is run as
#   scripts/idle-bench-weston.sh SWARM SECONDS
# and prints its one row in this format.
#
# Usage: scripts/idle-bench.sh SWARM [SWARM_EXE WINE_DIR] [SECONDS]
#   WINE_DIR: a build tree where scripts/with-wine.sh keeps its prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
swarm=${1:?usage: $0 SWARM [SWARM_EXE WINE_DIR] [SECONDS]}
exe=${2:-}
wine_dir=${3:-}
seconds=${4:-10}

# shellcheck source=cpu-share.sh
source "$here/cpu-share.sh"

# The window of `pid` (X11: GLFW sets the pid) or of class `class` (Wine).
window_of() {
  local found=""
  for _ in $(seq 200); do
    found=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)
    [[ -n $found ]] && break
    sleep 0.05
  done
  echo "$found"
}
# WM_STATE Iconic (3), as openbox sets it for a minimised window.
wait_iconic() {
  for _ in $(seq 200); do
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && return 0
    sleep 0.05
  done
  echo "$0: window $1 was not minimised" >&2
  return 1
}

# Measures the process(es) `pids` with window `win`: visible, then minimised.
measure() {
  local name=$1 win=$2
  shift 2
  sleep 2  # past the start-up
  local visible minimised
  visible=$(share "$@")
  xdotool windowminimize "$win"
  wait_iconic "$win"
  sleep 1
  minimised=$(share "$@")
  row "$name" "$visible" "$minimised"
}

# Run under a private Xvfb with openbox managing it.
if [[ -z ${SWARM_IDLE_BENCH_X:-} ]]; then
  SWARM_IDLE_BENCH_X=1 exec "$here/with-xvfb.sh" "$0" "$@"
fi
home=$(mktemp -d)
HOME=$home openbox --sm-disable >/dev/null 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
sleep 1

printf '%-24s %10s %10s\n' "CPU, % of one core" visible minimised
xdotool mousemove 600 400
"$swarm" >/dev/null 2>&1 &
app=$!
win=$(window_of --pid "$app")
[[ -n $win ]] || { echo "$0: no window from $swarm" >&2; exit 1; }
measure "X11 (Xvfb, openbox)" "$win" "$app"
kill -TERM "$app"
wait "$app" || true

if [[ -x $here/idle-bench-weston.sh ]]; then
  "$here/idle-bench-weston.sh" "$swarm" "$seconds"
fi

if [[ -n $exe ]]; then
  "$here/with-wine.sh" --start "$wine_dir"
  "$here/with-wine.sh" --run "$wine_dir" "$exe" >/dev/null 2>&1 &
  app=$!
  # The wineserver of this prefix: the one working in the directory named
  # after the prefix's device and inode.
  read -r device inode < <(stat -c '%d %i' "$wine_dir/wine-prefix")
  server=$(printf 'server-%x-%x' "$device" "$inode")
  wineserver=""
  for pid in $(pgrep -u "$(id -u)" -x 'wineserver(64)?'); do
    [[ $(readlink "/proc/$pid/cwd" || true) == */$server ]] && wineserver=$pid
  done
  win=$(window_of --class "$(basename "$exe" .exe)")
  [[ -n $wineserver && -n $win ]] || { echo "$0: no wineserver or no window" >&2; exit 1; }
  measure "Wine (swarm.exe, server)" "$win" "$app" "$wineserver"
  kill -TERM "$app"
  wait "$app" || true
  "$here/with-wine.sh" --stop "$wine_dir"
fi
