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
apt_dir=$work/apt
mkdir -p "$prefix"

. "$root/scripts/private-apt.sh"
private_apt "$apt_dir" deb-src bookworm trixie

echo "Fetching GLFW 3.4 and GLEW 2.2 sources from Debian into $work"
apt-get update -qq
(cd "$work" && rm -rf glfw3-* glew-* &&
  apt-get source -qq glfw3/trixie glew/bookworm >"$work/source.log" 2>&1) ||
  { cat "$work/source.log" >&2; exit 1; }

# Configures, builds and installs one CMake project into the prefix, static.
cross_build() {
  local name=$1 src=$2
  shift 2
  echo "Cross-building $name for Windows"
  if ! {
    cmake -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      "$@" >"$work/build-$name.log" 2>&1 &&
      cmake --build "$work/build-$name" -j "$(nproc)" >>"$work/build-$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$work/build-$name.log" 2>&1
  }; then
    tail -n 40 "$work/build-$name.log" >&2
    exit 1
  fi
}

glfw_srcs=("$work"/glfw3-*/)
glew_srcs=("$work"/glew-*/)
glfw_src=${glfw_srcs[0]}
glew_src=${glew_srcs[0]}
cross_build glfw "$glfw_src" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF \
  -DGLFW_BUILD_DOCS=OFF
cross_build glew "$glew_src/build/cmake" -DBUILD_UTILS=OFF
cross_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF \
  -Dgtest_disable_pthreads=OFF
touch "$stamp"
