#!/usr/bin/env bash
# The share of one core that swarm uses as a native Wayland client of weston
# nested in a private Xvfb: over 10 s visible, then over 10 s minimised
# (glfwIconifyWindow, what a minimise button does, from a library preloaded
# for the benchmark that acts on SIGUSR1). CPU is utime + stime from
# /proc/PID/stat. Prints one row: weston <visible%> <minimised%>
# Usage: scripts/idle-bench-weston.sh BUILD_DIR   (a build with -DSWARM_BENCH=ON)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
seconds=${SWARM_IDLE_BENCH_SECONDS:-10}

if [[ ${2:-} != --inside ]]; then
  exec "$here/with-xvfb.sh" "$here/with-weston.sh" "$0" "$build" --inside
fi

# On weston: the system's GLFW, or Debian's Wayland build of it unpacked into
# the build tree.
libdir=$(cat "$build/bench/wayland-glfw-libdir")
iconify=$(cat "$build/bench/iconify-library")
ticks=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of process $1
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) } # the name may hold spaces
  read -ra fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}
share() { # percent of one core used by process $1 over $seconds s
  local before after
  before=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.1f%%", 100 * t / hz / s }'
}

LD_LIBRARY_PATH=$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} LD_PRELOAD=$iconify \
  "$build/swarm" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
sleep 3 # its start on llvmpipe
visible=$(share "$pid")
kill -USR1 "$pid"
sleep 1 # the frame asked for before the minimise is the last
minimised=$(share "$pid")
kill -TERM "$pid"
wait "$pid"
trap - EXIT
echo "weston $visible $minimised"
