#!/usr/bin/env bash
# Runs the benchmarks of a build configured with -DSWARM_BENCH=ON: update and
# draw without a display, then whole frames in a real window (on a private
# Xvfb when DISPLAY is unset). Extra arguments go to the frame benchmark.
# Usage: scripts/bench.sh BUILD_DIR [--warmup N] [--frames N] [--rounds N]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [frame benchmark options]}
shift
here=$(cd "$(dirname "$0")" && pwd)
nproc_count=$(nproc)
echo "cores: $nproc_count"
"$build/bench/swarm_app_bench"
frame=("$build/bench/swarm_frame_bench" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  "$here/with-xvfb.sh" "${frame[@]}"
else
  "${frame[@]}"
fi
