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
#                     brings GLFW 3.4: the manager is asked for that package
#                     in the distribution's name, and the build goes on
#   older-glfw        on Debian with a GLFW older than 3.4: what building
#                     3.4 from Debian's sources needs is named, or installed
#                     after the distribution's GLFW came older
#   still-missing     with glfw3 hidden and a package manager that succeeds
#                     without bringing it back: one line saying so, status 1,
#                     no build
#   debian-only       needs mapped only for Debian missing on another
#                     distribution: one line naming them, status 1, and its
#                     package manager is not asked
#   large-loader-cache the library probes against a loader listing larger
#                     than a pipe holds: found every time, and a library left
#                     out of it named as missing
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

# Every pkg-config module of this machine but GLFW's, and but those of the
# headers that building GLFW 3.4 from Debian's sources takes in its place.
pc_hidden=$work/pkgconfig
mkdir -p "$pc_hidden"
IFS=: read -ra pc_dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for d in "${pc_dirs[@]}"; do
  [[ -d $d ]] && find "$d" -maxdepth 1 -name '*.pc' -exec cp -n {} "$pc_hidden" \;
done
glfw_source_modules=(xrandr xinerama xcursor xi xkbcommon)
for m in glfw3 "${glfw_source_modules[@]}"; do rm -f "$pc_hidden/$m.pc"; done
# Stand-ins for the modules a package brings, of a given version, kept in
# $work/brings/PACKAGE/ for a stand-in package manager to copy in.
fake_module() {  # package module version
  mkdir -p "$work/brings/$1"
  printf 'Name: %s\nDescription: stand-in\nVersion: %s\nLibs:\nCflags:\n' "$2" "$3" \
    >"$work/brings/$1/$2.pc"
}
bring_asked() {  # what a stand-in manager runs: copies in what the packages asked for bring
  # shellcheck disable=SC2016  # the stand-in's own arguments, expanded when it runs
  printf 'for p in "$@"; do [ -d %q/brings/$p ] && cp %q/brings/$p/*.pc %q/; done; exit 0' \
    "$work" "$work" "$pc_hidden"
}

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

# install-deps.sh for a target, with the PATH without package tools; output
# in $work/out, err.
run_deps() {  # target extra-environment-assignments...
  local target=$1
  shift
  set +e
  env PATH="$bin" "$@" "$source_dir/scripts/install-deps.sh" "$target" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

# A stand-in for a package tool: records how it was called, then runs
# `action` (by default it fails).
stand_in() {  # dir name [action]
  local dir=$1 name=$2
  mkdir -p "$dir"
  printf '#!/bin/sh\necho "%s $*" >>%q\n%s\n' "$name" "$work/asked" "${3:-exit 1}" >"$dir/$name"
  chmod +x "$dir/$name"
}

# A copy of the PATH directory in `bin`, with a stand-in for the package
# manager `manager` doing `action`, and sudo running its command (as a user
# who is not root runs the manager).
with_manager() {  # id manager action
  bin=$work/bin-$1
  rm -rf "$bin" && cp -a "$bin_plain" "$bin"
  stand_in "$bin" "$2" "$3"
  printf '#!/bin/sh\nexec "$@"\n' >"$bin/sudo" && chmod +x "$bin/sudo"
}
bin_plain=$bin

# ID_LIKE of the distributions these cases name.
like_of() { [[ $1 != opensuse-* ]] || echo "opensuse suse"; }

# stderr is one line beside make's own "*** Error" line, and it is `expected`.
one_line() {  # expected
  local lines
  lines=$(grep -cvE '^make(\[[0-9]+\])?: \*\*\*' "$work/err" || true)
  [[ $lines == 1 ]] || fail "$id: $lines lines on stderr, not one:"$'\n'"$(cat "$work/err")"
  grep -qxF "$1" "$work/err" || fail "$id: not '$1' but: $(cat "$work/err")"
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
    fake_module glfw3-34 glfw3 3.4.0
    for c in "${cases[@]}"; do
      IFS='|' read -r id manager expected <<<"$c"
      rm -f "$work/asked" "$pc_hidden/glfw3.pc"
      with_manager "$id" "$manager" "cp '$work/brings/glfw3-34/glfw3.pc' '$pc_hidden/'"
      run_make SWARM_OS_RELEASE="$(os_release "$id" "$(like_of "$id")")" PKG_CONFIG_LIBDIR="$pc_hidden"
      bin=$bin_plain
      ((status == 0)) || fail "$id: make build failed:"$'\n'"$(cat "$work/err")"
      [[ $(cat "$work/asked") == "$expected" ]] ||
        fail "$id: the manager was asked '$(cat "$work/asked" 2>/dev/null)', not '$expected'"
      grep -q "^Installing missing packages with $manager: " "$work/out" ||
        fail "$id: it did not say what it installs: $(cat "$work/out")"
    done
    ;;

  still-missing)
    rm -rf "$build"
    # distribution -> its manager, and the package it installed in vain
    cases=(
      "debian|apt-get|libglfw3-dev"
      "fedora|dnf|glfw-devel"
    )
    for c in "${cases[@]}"; do
      IFS='|' read -r id manager pkg <<<"$c"
      rm -f "$work/asked"
      with_manager "$id" "$manager" "exit 0"
      run_make SWARM_OS_RELEASE="$(os_release "$id")" PKG_CONFIG_LIBDIR="$pc_hidden"
      bin=$bin_plain
      ((status != 0)) || fail "$id: make build succeeded with glfw3 still missing"
      [[ -s $work/asked ]] || fail "$id: $manager was not asked"
      one_line "install-deps: make build is missing $pkg; still not found after installing $pkg"
      [[ ! -e $build ]] || fail "$id: the build went on"
    done
    ;;

  older-glfw)
    debian=$(os_release debian)
    fake_module libglfw3-dev glfw3 3.3.8
    packages=(libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxkbcommon-dev)
    for i in "${!packages[@]}"; do fake_module "${packages[$i]}" "${glfw_source_modules[$i]}" 1.0; done
    # An older GLFW there, no package manager: what building 3.4 needs.
    cp "$work/brings/libglfw3-dev/glfw3.pc" "$pc_hidden/"
    id=older
    run_deps build SWARM_OS_RELEASE="$debian" PKG_CONFIG_LIBDIR="$pc_hidden"
    ((status == 1)) || fail "$id: status $status, not 1"
    named=$(printf '%s, ' "${packages[@]}")
    one_line "install-deps: make build is missing ${named%, }; install them with: apt-get install ${packages[*]}"
    # No GLFW, a package manager whose GLFW comes older: its GLFW first,
    # then what building 3.4 needs.
    rm -f "$pc_hidden/glfw3.pc" "$work/asked"
    with_manager debian apt-get "$(bring_asked)"
    id=installed-older
    run_deps build SWARM_OS_RELEASE="$debian" PKG_CONFIG_LIBDIR="$pc_hidden"
    bin=$bin_plain
    ((status == 0)) || fail "$id: status $status:"$'\n'"$(cat "$work/err")"
    asked=$(grep ' install ' "$work/asked" | sed 's/.*--no-install-recommends //')
    [[ $asked == "libglfw3-dev"$'\n'"${packages[*]}" ]] || fail "$id: apt-get installed: $asked"
    for m in glfw3 "${glfw_source_modules[@]}"; do rm -f "$pc_hidden/$m.pc"; done
    ;;

  debian-only)
    # make soak on a machine without glfw3 (mapped everywhere), Xvfb and
    # xdotool (mapped only for Debian): the manager is there, but what it
    # would install could not be all.
    rm -f "$bin/Xvfb" "$bin/xdotool"
    # distribution -> its manager, and its name of GLFW's package
    cases=(
      "fedora|dnf|glfw-devel"
      "arch|pacman|glfw"
      "opensuse-tumbleweed|zypper|libglfw-devel"
    )
    for c in "${cases[@]}"; do
      IFS='|' read -r id manager pkg <<<"$c"
      rm -f "$work/asked"
      with_manager "$id" "$manager" "exit 0"
      run_deps soak SWARM_OS_RELEASE="$(os_release "$id" "$(like_of "$id")")" \
        PKG_CONFIG_LIBDIR="$pc_hidden"
      bin=$bin_plain
      ((status == 1)) || fail "$id: status $status, not 1"
      one_line "install-deps: make soak is missing $pkg, the command Xvfb, the command xdotool; this target's packages are known only for Debian and Ubuntu"
      [[ ! -e $work/asked ]] || fail "$id: the manager was asked: $(cat "$work/asked")"
      [[ ! -s $work/out ]] || fail "$id: printed $(cat "$work/out")"
    done
    ;;

  large-loader-cache)
    # A stand-in ldconfig on PATH: the cache's header, the libraries the
    # table looks for (those named in `listed`), then 250 kB of others.
    mapfile -t libs < <(grep -o '^[a-z0-9-]* *lib:[^ ]*' "$source_dir/scripts/install-deps.sh" | sed 's/.*lib://')
    ((${#libs[@]} > 0)) || fail "no library probes in install-deps.sh"
    others=$work/others
    for i in $(seq 3000); do
      printf '\tlibother%04d.so.1 (libc6,x86-64) => /usr/lib/x86_64-linux-gnu/libother%04d.so.1\n' "$i" "$i"
    done >"$others"
    ((${#libs[@]} * 100 + $(wc -c <"$others") > 200000)) || fail "the listing is too small"
    ldconfig_bin=$work/ldconfig-bin
    mkdir -p "$ldconfig_bin"
    cat >"$ldconfig_bin/ldconfig" <<EOF
#!/bin/sh
[ "\$1" = -p ] || exit 2
echo "3005 libs found in cache /etc/ld.so.cache"
cat '$work/listed' '$others'
EOF
    chmod +x "$ldconfig_bin/ldconfig"
    listing() {  # the libraries to list near the top
      local lib
      for lib; do
        printf '\t%s (libc6,x86-64) => /usr/lib/x86_64-linux-gnu/%s\n' "$lib" "$lib"
      done >"$work/listed"
    }
    debian=$(os_release debian)
    bin="$ldconfig_bin:$bin"

    # Everything make test needs is here (make test installed it), so every
    # run finds it all, and asks for nothing.
    listing "${libs[@]}"
    for run in $(seq 40); do
      run_deps test SWARM_OS_RELEASE="$debian"
      ((status == 0)) || fail "run $run: status $status:"$'\n'"$(cat "$work/err")"
      [[ ! -s $work/out ]] || fail "run $run: printed $(cat "$work/out")"
    done
    # Each library left out of the listing is missing, by its package.
    for left_out in "${libs[@]}"; do
      kept=()
      for lib in "${libs[@]}"; do [[ $lib == "$left_out" ]] || kept+=("$lib"); done
      listing "${kept[@]}"
      pkg=$(grep "lib:$left_out " "$source_dir/scripts/install-deps.sh" | awk '{ print $3 }')
      run_deps test SWARM_OS_RELEASE="$debian"
      ((status == 1)) || fail "$left_out left out: status $status"
      grep -q "^install-deps: make test is missing $pkg; " "$work/err" ||
        fail "$left_out left out: $(cat "$work/err")"
    done
    ;;

  *) fail "unknown case $case_name" ;;
esac
