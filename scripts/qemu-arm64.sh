#!/usr/bin/env bash
# Runs an arm64 Linux program under qemu-aarch64 against a sysroot of
# Debian's arm64 packages (scripts/arm64-sysroot.sh): its loader, its
# libraries and Mesa's drivers. qemu's -L makes the sysroot the first place
# of every absolute path the program opens: the loader is found there, and
# the loader's own search then finds every library there too. Mesa's drivers
# are named for the program alone (LIBGL_DRIVERS_PATH).
# The process stays the one started (exec), so its id and signals are the
# program's. No binfmt registration is needed.
# Usage: scripts/qemu-arm64.sh SYSROOT PROGRAM [ARGS...]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 SYSROOT PROGRAM [ARGS...]" >&2; exit 2; }
sysroot=$(cd "$1" && pwd)
shift
libdir=$sysroot/usr/lib/aarch64-linux-gnu
exec qemu-aarch64 -L "$sysroot" -E "LIBGL_DRIVERS_PATH=$libdir/dri" "$@"
