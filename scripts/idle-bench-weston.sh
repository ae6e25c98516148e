#!/usr/bin/env bash
# The share of one core that swarm uses as a native Wayland client of weston
# nested in a private Xvfb: over SECONDS (10) visible, then over SECONDS
# minimised (glfwIconifyWindow, what a minimise button does, from a library
# preloaded for the benchmark that acts on SIGUSR1). CPU is utime + stime
# from /proc/PID/stat. Prints one row in the format of scripts/idle-bench.sh,
# which runs this script:
#   printf '%-24s %10.1f %10.1f\n' NAME VISIBLE MINIMISED
# SWARM is the program of a build configured with -DSWARM_BENCH=ON, whose
# bench/ names the preloaded library.
# Usage: scripts/idle-bench-weston.sh SWARM [SECONDS]
set -euo pipefail
swarm=$(realpath "${1:?usage: $0 SWARM [SECONDS]}")
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)

if [[ -z ${SWARM_IDLE_BENCH_WESTON:-} ]]; then
  SWARM_IDLE_BENCH_WESTON=1 exec "$here/with-xvfb.sh" "$here/with-weston.sh" "$0" "$swarm" "$seconds"
fi

bench=$(dirname "$swarm")/bench
iconify=$(cat "$bench/iconify-library")
# shellcheck source=cpu-share.sh
source "$here/cpu-share.sh"

LD_PRELOAD=$iconify "$swarm" >/dev/null 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true' EXIT
sleep 3 # past the start-up on llvmpipe
visible=$(share "$app")
kill -USR1 "$app"
sleep 1 # the frame asked for before the minimise is the last
minimised=$(share "$app")
kill -TERM "$app"
wait "$app"
trap - EXIT
row "Wayland (weston)" "$visible" "$minimised"
