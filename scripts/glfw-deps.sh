#!/usr/bin/env bash
# GLFW 3.4 for the Linux builds where the system's GLFW is older (Debian 12
# has 3.3.8, which crashes when a pointer appears after start under wlroots
# compositors, presents its Wayland surfaces translucent and sets no app id):
# built once from Debian's source package, static and with both window
# systems, into BUILD_DIR/deps, which the build then finds first. Where
# pkg-config finds GLFW 3.4 or later (in SYSROOT for a cross build), nothing
# is built. The sources come through an apt configuration of its own inside
# BUILD_DIR; the system's apt sources and lists are left alone.
# Usage: scripts/glfw-deps.sh BUILD_DIR [TOOLCHAIN_FILE SYSROOT]
set -euo pipefail
(($# == 1 || $# == 3)) || { echo "usage: $0 BUILD_DIR [TOOLCHAIN_FILE SYSROOT]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
toolchain=${2:+$(realpath "$2")}
sysroot=${3:+$(realpath "$3")}
prefix=$build/deps
stamp=$prefix/.built-glfw-3.4
[[ -f $stamp ]] && exit 0

if [[ -n $sysroot ]]; then
  modules=("$sysroot"/usr/lib/*/pkgconfig)
  export PKG_CONFIG_LIBDIR=${modules[0]}:$sysroot/usr/share/pkgconfig
  export PKG_CONFIG_SYSROOT_DIR=$sysroot
fi
pkg-config --atleast-version=3.4 glfw3 && exit 0
found=$(pkg-config --modversion glfw3 2>/dev/null || echo none)

work=$build/src
. "$root/scripts/debian-sources.sh"
echo "Building GLFW 3.4 from Debian's sources into $prefix (the system's GLFW: $found)"
fetch_sources "$work" glfw3/trixie
sources=("$work"/glfw3-*/)
static_build glfw "${sources[0]}" "$work" "$prefix" "$toolchain" \
  ${sysroot:+-DSWARM_ARM64_SYSROOT="$sysroot"} -DGLFW_BUILD_X11=ON -DGLFW_BUILD_WAYLAND=ON \
  -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON
touch "$stamp"
