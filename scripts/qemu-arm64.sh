#!/usr/bin/env bash
# Runs an arm64 Linux program under qemu-aarch64 against a sysroot of
# Debian's arm64 packages (scripts/arm64-sysroot.sh): its loader, its
# libraries and Mesa's drivers. qemu's -L finds the loader; the loader's own
# library search needs LD_LIBRARY_PATH, which is set for the program only.
# The process stays the one started (exec), so its id and signals are the
# program's. No binfmt registration is needed.
# Usage: scripts/qemu-arm64.sh SYSROOT PROGRAM [ARGS...]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 SYSROOT PROGRAM [ARGS...]" >&2; exit 2; }
sysroot=$(cd "$1" && pwd)
shift
libdir=$sysroot/usr/lib/aarch64-linux-gnu
exec qemu-aarch64 -L "$sysroot" \
  -E "LD_LIBRARY_PATH=$libdir:$sysroot/lib/aarch64-linux-gnu" \
  -E "LIBGL_DRIVERS_PATH=$libdir/dri" "$@"
