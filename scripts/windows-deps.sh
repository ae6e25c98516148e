#!/usr/bin/env bash
# Cross-builds the Windows libraries swarm links, once, into BUILD_DIR/deps:
# GLFW 3.4 and GLEW from Debian's source packages, GoogleTest from
# /usr/src/googletest. The sources come through an apt configuration of its
# own inside BUILD_DIR; the system's apt sources and lists are left alone.
# Usage: scripts/windows-deps.sh BUILD_DIR
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
prefix=$build/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
stamp=$prefix/.built-glfw-3.4-glew-2.2-gtest
[[ -f $stamp ]] && exit 0

work=$build/deps-src
mkdir -p "$prefix"
. "$root/scripts/debian-sources.sh"

echo "Fetching GLFW 3.4 and GLEW 2.2 sources from Debian into $work"
fetch_sources "$work" glfw3/trixie glew/bookworm

glfw_srcs=("$work"/glfw3-*/)
glew_srcs=("$work"/glew-*/)
glfw_src=${glfw_srcs[0]}
glew_src=${glew_srcs[0]}
echo "Cross-building glfw for Windows"
static_build glfw "$glfw_src" "$work" "$prefix" "$toolchain" -DGLFW_BUILD_EXAMPLES=OFF \
  -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
echo "Cross-building glew for Windows"
static_build glew "$glew_src/build/cmake" "$work" "$prefix" "$toolchain" -DBUILD_UTILS=OFF
echo "Cross-building googletest for Windows"
static_build googletest /usr/src/googletest "$work" "$prefix" "$toolchain" -DINSTALL_GTEST=ON \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
touch "$stamp"
