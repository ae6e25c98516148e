#!/usr/bin/env bash
# Checks that make finds what it needs by looking for it, not by asking a
# package manager, on any distribution: make build runs on a PATH without
# any package tool, and a missing library is named in the distribution's own
# package names, or installed with its manager where that is there.
# Usage: deps_test.sh CASE SOURCE_DIR WORK_DIR
#   no-package-tools  make build succeeds with apt-get, dpkg-query and the
#                     others absent, and with stand-ins that must not be run
#   missing-library   with glfw3 hidden, per distribution and no package
#                     manager: one line naming its package, status 1, no build
#   installs-missing  with glfw3 hidden and a stand-in package manager that
#                     brings it back: the manager is asked for that package
#                     in the distribution's name, and the build goes on
set -euo pipefail

(($# == 3)) || { echo "usage: $0 CASE SOURCE_DIR WORK_DIR" >&2; exit 2; }
case_name=$1
source_dir=$(realpath "$2")
work=$3/$case_name
rm -rf "$work" && mkdir -p "$work"
# Shared by the cases, which take turns (a lock in the test properties).
build=$3/build

fail() { echo "FAIL: $*" >&2; exit 1; }
# make's own jobserver of the outer make test must not reach this make.
unset MAKEFLAGS MFLAGS MAKELEVEL

package_tools=(apt apt-get apt-cache dpkg dpkg-query aptitude dnf yum pacman zypper rpm sudo)

# A directory standing for PATH: every command on today's PATH but the
# package tools.
bin=$work/bin
mkdir -p "$bin"
IFS=: read -ra path_dirs <<<"$PATH"
for d in "${path_dirs[@]}"; do
  [[ -d $d ]] || continue
  for f in "$d"/*; do
    name=${f##*/}
    [[ -x $f && ! -d $f && ! -e $bin/$name ]] || continue
    [[ " ${package_tools[*]} " == *" $name "* ]] && continue
    ln -s "$f" "$bin/$name"
  done
done
for t in "${package_tools[@]}"; do [[ ! -e $bin/$t ]] || fail "$t is still on the test's PATH"; done

# Every pkg-config module of this machine but glfw3's.
pc_hidden=$work/pkgconfig
mkdir -p "$pc_hidden"
IFS=: read -ra pc_dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for d in "${pc_dirs[@]}"; do
  [[ -d $d ]] && find "$d" -maxdepth 1 -name '*.pc' -exec cp -n {} "$pc_hidden" \;
done
glfw_pc=$(pkg-config --variable pcfiledir glfw3)/glfw3.pc
rm -f "$pc_hidden/glfw3.pc"

os_release() {  # ID [ID_LIKE]: an os-release file naming that distribution
  local f=$work/os-release-$1
  printf 'NAME="%s"\nID=%s\nID_LIKE="%s"\n' "$1" "$1" "${2:-}" >"$f"
  echo "$f"
}

# make build with the PATH without package tools; output in $work/out, err.
run_make() {  # extra environment assignments...
  set +e
  env PATH="$bin" "$@" make --no-print-directory -C "$source_dir" build BUILD="$build" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

# A stand-in for a package tool: records how it was called; with a file to
# restore, puts it back (the package "installs"), else fails.
stand_in() {  # dir name [restore-from restore-to]
  local dir=$1 name=$2
  mkdir -p "$dir"
  {
    echo '#!/bin/sh'
    echo "echo \"$name \$*\" >>'$work/asked'"
    if (($# == 4)); then echo "cp '$3' '$4/'"; else echo 'exit 1'; fi
  } >"$dir/$name"
  chmod +x "$dir/$name"
}

case "$case_name" in
  no-package-tools)
    run_make
    ((status == 0)) || fail "make build failed without package tools:"$'\n'"$(cat "$work/err")"
    ! grep -qi "command not found\|installing" "$work/out" "$work/err" ||
      fail "make build looked for a package tool:"$'\n'"$(cat "$work/out" "$work/err")"
    [[ -x $build/swarm ]] || fail "no $build/swarm"
    # Package tools that are there but must not be asked: everything is.
    for t in "${package_tools[@]}"; do stand_in "$work/tools" "$t"; done
    cp -a "$bin" "$work/bin-with-tools" && cp -a "$work/tools/." "$work/bin-with-tools/"
    bin=$work/bin-with-tools
    run_make
    ((status == 0)) || fail "make build failed beside package tools:"$'\n'"$(cat "$work/err")"
    [[ ! -s $work/asked ]] || fail "a package tool was asked: $(cat "$work/asked")"
    ;;

  missing-library)
    rm -rf "$build"
    # distribution (ID, ID_LIKE) -> what the one line must say
    cases=(
      "fedora||dnf install glfw-devel"
      "rocky|rhel centos fedora|dnf install glfw-devel"
      "arch||pacman -S --needed glfw"
      "opensuse-tumbleweed|opensuse suse|zypper install libglfw-devel"
      "debian||apt-get install libglfw3-dev"
      "linuxmint|ubuntu debian|apt-get install libglfw3-dev"
      "gentoo||the pkg-config module glfw3"
    )
    for c in "${cases[@]}"; do
      IFS='|' read -r id like expected <<<"$c"
      run_make SWARM_OS_RELEASE="$(os_release "$id" "$like")" PKG_CONFIG_LIBDIR="$pc_hidden"
      ((status != 0)) || fail "$id: make build succeeded with glfw3 missing"
      # Beside make's own "*** Error" line, one line.
      lines=$(grep -cvE '^make(\[[0-9]+\])?: \*\*\*' "$work/err" || true)
      [[ $lines == 1 ]] || fail "$id: $lines lines on stderr, not one:"$'\n'"$(cat "$work/err")"
      grep -qF "$expected" "$work/err" || fail "$id: '$expected' not in: $(cat "$work/err")"
      grep -q "^install-deps: make build is missing" "$work/err" || fail "$id: $(cat "$work/err")"
      ! grep -qi "command not found" "$work/out" "$work/err" || fail "$id: a command was not found"
      [[ ! -s $work/out ]] || fail "$id: printed $(cat "$work/out")"
      [[ ! -e $build ]] || fail "$id: the build went on"
    done
    ;;

  installs-missing)
    # distribution -> its manager, and how it must be asked
    cases=(
      "fedora|dnf|dnf install -y glfw-devel"
      "arch|pacman|pacman -S --needed --noconfirm glfw"
      "opensuse-leap|zypper|zypper --non-interactive install libglfw-devel"
    )
    for c in "${cases[@]}"; do
      IFS='|' read -r id manager expected <<<"$c"
      rm -f "$work/asked" "$pc_hidden/glfw3.pc"
      bin_plain=$bin
      bin=$work/bin-$id
      cp -a "$bin_plain" "$bin"
      stand_in "$bin" "$manager" "$glfw_pc" "$pc_hidden"
      # Not root: the manager is run through sudo.
      printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo" && chmod +x "$bin/sudo"
      like=
      [[ $id == opensuse-* ]] && like="opensuse suse"
      run_make SWARM_OS_RELEASE="$(os_release "$id" "$like")" PKG_CONFIG_LIBDIR="$pc_hidden"
      bin=$bin_plain
      ((status == 0)) || fail "$id: make build failed:"$'\n'"$(cat "$work/err")"
      [[ $(cat "$work/asked") == "$expected" ]] ||
        fail "$id: the manager was asked '$(cat "$work/asked" 2>/dev/null)', not '$expected'"
      grep -q "^Installing missing packages with $manager: " "$work/out" ||
        fail "$id: it did not say what it installs: $(cat "$work/out")"
    done
    ;;

  *) fail "unknown case $case_name" ;;
esac
