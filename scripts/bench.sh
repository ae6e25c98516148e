#!/usr/bin/env bash
# Runs the benchmarks of a build configured with -DSWARM_BENCH=ON: update and
# draw without a display, then whole frames in a real window (on a private
# Xvfb when DISPLAY is unset), then the same frames as a native Wayland
# client of weston nested in a private Xvfb; with SWARM_WINE_FRAME_BENCH naming
# swarm_frame_bench.exe, the frame benchmark under Wine; with
# SWARM_ARM64_FRAME_BENCH naming its arm64 build and SWARM_ARM64_SYSROOT the
# sysroot it runs against, under qemu; with WEB_BENCH and WEB_PAGE set, the
# same in a browser: the page's size and time to its first frame against a
# bare WebGL page, and with WEB_PAGE_TWO_FILES (the page built with
# swarm.wasm beside swarm.js) against that build too; last, the CPU share
# visible and minimised (scripts/idle-bench.sh). Extra arguments go to the
# frame benchmark.
# Usage: scripts/bench.sh BUILD_DIR [--warmup N] [--frames N] [--rounds N]
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR [frame benchmark options]}
shift
here=$(cd "$(dirname "$0")" && pwd)
nproc_count=$(nproc)
echo "cores: $nproc_count"
"$build/bench/swarm_app_bench"
"$build/bench/swarm_update_draw" native
# The same update + draw as wasm under node, from a browser build of the
# benchmarks named in WEB_BENCH.
if [[ -n ${WEB_BENCH:-} ]]; then
  node "$WEB_BENCH/bench/swarm_update_draw.js" "wasm, node $(node --version)"
fi
frame=("$build/bench/swarm_frame_bench" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  "$here/with-xvfb.sh" "${frame[@]}"
else
  "${frame[@]}"
fi
# On Wayland, weston nested in a private Xvfb.
"$here/with-xvfb.sh" "$here/with-weston.sh" "${frame[@]}" --label weston
# Under Wine, when the Makefile names a cross-built frame benchmark: the same
# scenes through Wine's OpenGL in a fresh prefix on a private Xvfb.
if [[ -n ${SWARM_WINE_FRAME_BENCH:-} ]]; then
  # shellcheck disable=SC2016  # expanded by the inner shell, inside Wine's environment
  "$here/with-xvfb.sh" "$here/with-wine.sh" "$(dirname "$SWARM_WINE_FRAME_BENCH")" \
    bash -c '"$WINE" "$@" >"$0"' "$build/wine-frames.txt" "$SWARM_WINE_FRAME_BENCH" "$@" --label wine
  # Written to a file, not a pipe: explorer.exe, which Wine starts for the
  # first window, inherits the output and keeps a pipe open.
  tr -d '\r' <"$build/wine-frames.txt"
fi
# Under qemu-aarch64, when the Makefile names an arm64 frame benchmark: in
# shorter rounds, since an emulated frame of the swarm takes about a second.
if [[ -n ${SWARM_ARM64_FRAME_BENCH:-} ]]; then
  "$here/with-xvfb.sh" "$here/qemu-arm64.sh" "$SWARM_ARM64_SYSROOT" "$SWARM_ARM64_FRAME_BENCH" \
    --warmup 10 --frames 5 --rounds 10 "$@" --label "arm64, qemu"
fi
# The page (WEB_PAGE, a make web build) in headless Chromium, on the
# puppeteer-core installed in PAGE_MODULES.
if [[ -n ${WEB_PAGE:-} ]]; then
  NODE_PATH=$PAGE_MODULES SWARM_PAGE_DIR=$WEB_PAGE SWARM_PAGE_WORK=$PAGE_MODULES/../work \
    node "$here/../bench/web/page_bench.js"
  NODE_PATH=$PAGE_MODULES SWARM_PAGE_WORK=$PAGE_MODULES/../work \
    node "$here/../bench/web/first_frame.js" "$WEB_PAGE" ${WEB_PAGE_TWO_FILES:+"$WEB_PAGE_TWO_FILES"}
fi
# What swarm costs while nobody sees it: visible and minimised under X11,
# weston and, with SWARM_WINE_EXE naming swarm.exe, Wine.
"$here/idle-bench.sh" "$build/swarm" "${SWARM_WINE_EXE:-}" "$build/wine-idle"
