#!/usr/bin/env bash
# Runs the program on a private Xvfb, lets the swarm chase a resting pointer
# for a while and saves a picture of the window.
# Usage: scripts/screenshot.sh path/to/swarm out.png
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 path/to/swarm out.png" >&2; exit 2; }
binary=$1
out=$2
# Where the pointer rests (in the window, which opens at the screen's
# top-left corner) and how long the swarm chases it before the capture.
pointer_x=300
pointer_y=560
settle=2

# Run under a private Xvfb of our own.
source "$(dirname "$0")/with-xvfb.sh"

dir=$(mktemp -d)
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The pointer waits off the window until the window is up.
xdotool mousemove 1270 1010
"$binary" >"$dir/stdout" 2>"$dir/stderr" &
app_pid=$!
window=
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1) || true
  [[ -n $window ]] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -n $window ]] || { echo "no window appeared" >&2; cat "$dir/stderr" >&2; exit 1; }

xdotool mousemove "$pointer_x" "$pointer_y"
sleep "$settle"
mkdir -p "$(dirname "$out")"
import -window "$window" "png:$out"

xdotool key Escape
status=0
wait "$app_pid" || status=$?
app_pid=
if [[ $status -ne 0 || -s "$dir/stdout" || -s "$dir/stderr" ]]; then
  echo "$binary ended with status $status" >&2
  cat "$dir/stdout" "$dir/stderr" >&2
  exit 1
fi
echo "wrote $out"
