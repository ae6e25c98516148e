# shellcheck shell=bash
# Sourced by the scripts that build libraries from Debian's source packages.
# fetch_sources WORK PACKAGE/SUITE... : the source packages, unpacked into
#   WORK, through an apt configuration of its own in WORK/apt (the system's
#   apt sources and lists are left alone).
# static_build NAME SOURCE WORK PREFIX TOOLCHAIN [CMAKE_ARGUMENT...] :
#   configures, builds and installs a CMake project into PREFIX as static
#   libraries, in WORK/build-NAME (its log beside it, shown when it fails);
#   TOOLCHAIN is a CMake toolchain file, or empty for this machine.

fetch_sources() {
  local work=$1 package suites=()
  shift
  for package; do
    [[ " ${suites[*]} " == *" ${package#*/} "* ]] || suites+=("${package#*/}")
  done
  mkdir -p "$work"
  . "$(dirname "${BASH_SOURCE[0]}")/private-apt.sh"
  private_apt "$work/apt" deb-src "${suites[@]}"
  apt-get update -qq
  local names=("${@%%/*}")
  (cd "$work" && for name in "${names[@]}"; do rm -rf "$name"-*; done &&
    apt-get source -qq "$@" >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; exit 1; }
}

static_build() {
  local name=$1 src=$2 work=$3 prefix=$4 toolchain=$5
  shift 5
  local log=$work/build-$name.log
  if ! {
    cmake -S "$src" -B "$work/build-$name" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      "$@" >"$log" 2>&1 &&
      cmake --build "$work/build-$name" -j "$(nproc)" >>"$log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$log" 2>&1
  }; then
    tail -n 40 "$log" >&2
    exit 1
  fi
}
