#!/usr/bin/env bash
# Checks of the install rules and the Debian package, on a staged install
# (DESTDIR) and a package built from a build directory.
# Usage: install_test.sh CASE BUILD_DIR WORK_DIR
#   stage          install the swarm component into WORK_DIR/stage
#   files          the stage holds exactly the expected files; uninstalling
#                  it removes exactly those and the directories it made,
#                  leaving other files and directories alone
#   desktop-entry  desktop-file-validate accepts the entry; its command and
#                  icon are installed, the icon at each size it claims; the
#                  AppStream metainfo validates and launches that entry
#   copyright      the copyright file is Debian's machine-readable format
#                  and holds LICENSE's copyright and text
#   package        the .deb holds the same files under /usr, is of this
#                  machine's architecture and its control data names a
#                  dependency for every shared library linked, and, where
#                  GLFW is linked into the binary, for each library that
#                  GLFW loads at run time
#   cross-package  the same of the .deb that a cross build's make
#                  ARCH-package left in BUILD_DIR, of the build's
#                  architecture, its libraries' packages those unpacked in
#                  BUILD_DIR/sysroot
#   run            the staged binary, started by name, draws in a window on
#                  a private Xvfb and stops with status 0 on Escape
# `files`, `desktop-entry`, `copyright` and `run` read the stage that `stage` makes.
set -euo pipefail

(($# == 3)) || { echo "usage: $0 CASE BUILD_DIR WORK_DIR" >&2; exit 2; }
case_name=$1
build=$(realpath "$2")
work=$3
source_dir=$(realpath "$(dirname "$0")/../..")
stage=$work/stage
prefix=/usr/local
# The component's own manifest, apart from that of a real make install.
manifest=$build/install_manifest_swarm.txt
icon_sizes=(48 64 128 256)

expected_files() {  # under $1, one a line, sorted
  {
    echo "$1/bin/swarm"
    echo "$1/share/applications/swarm.desktop"
    echo "$1/share/doc/swarm/copyright"
    echo "$1/share/metainfo/swarm.metainfo.xml"
    for s in "${icon_sizes[@]}"; do echo "$1/share/icons/hicolor/${s}x$s/apps/swarm.png"; done
  } | sort
}
files_under() { (cd "$1" && find . \( -type f -o -type l \) -printf '/%P\n' | sort); }

fail() { echo "FAIL: $*" >&2; exit 1; }
same() {  # what, expected, actual
  [[ $2 == "$3" ]] || fail "$1 differ:"$'\n'"$(diff <(echo "$2") <(echo "$3"))"
}

case "$case_name" in
  stage)
    rm -rf "$work" && mkdir -p "$work"
    DESTDIR=$stage "$source_dir/scripts/install.sh" install "$build" "$prefix" swarm >"$work/install.log"
    cp "$manifest" "$work/manifest"
    cp "${manifest%.txt}_dirs.txt" "$work/manifest_dirs.txt"
    ;;

  files)
    same "staged files" "$(expected_files "$prefix")" "$(files_under "$stage")"
    same "manifest entries" "$(expected_files "$prefix")" "$(sort "$work/manifest")"
    [[ -x $stage$prefix/bin/swarm ]] || fail "bin/swarm is not executable"
    # Uninstall from a copy of the stage that also holds files of others and
    # an empty directory that the install did not make.
    scratch=$work/uninstall
    rm -rf "$scratch" && cp -a "$stage" "$scratch"
    others=("$prefix/bin/other" "$prefix/share/applications/other.desktop"
      "$prefix/share/icons/hicolor/48x48/apps/other.png")
    for f in "${others[@]}"; do touch "$scratch$f"; done
    mkdir "$scratch$prefix/share/man"
    DESTDIR=$scratch "$source_dir/scripts/install.sh" uninstall "$work/manifest" >"$work/uninstall.log"
    same "files left after uninstall" "$(printf '%s\n' "${others[@]}" | sort)" "$(files_under "$scratch")"
    # Left: the directories that hold those files, and the empty one.
    kept=$(for f in "${others[@]}" "$prefix/share/man/."; do
      d=$(dirname "$f")
      while [[ $d != / ]]; do echo "$d"; d=$(dirname "$d"); done
    done | sort -u)
    same "directories left after uninstall" "$kept" \
      "$(cd "$scratch" && find . -mindepth 1 -type d -printf '/%P\n' | sort)"
    ;;

  desktop-entry)
    entry=$stage$prefix/share/applications/swarm.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [[ -x $stage$prefix/bin/$exec_cmd ]] || fail "Exec=$exec_cmd is not an installed program"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in "${icon_sizes[@]}"; do
      png=$stage$prefix/share/icons/hicolor/${s}x$s/apps/$icon.png
      [[ -f $png ]] || fail "no icon $icon at ${s}x$s"
      size=$(identify -format '%wx%h' "$png")
      [[ $size == "${s}x$s" ]] || fail "$png is $size"
    done
    # What a software centre lists: valid, and naming the installed entry.
    metainfo=$stage$prefix/share/metainfo/swarm.metainfo.xml
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
      { cat "$work/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    [[ $launchable == "${entry##*/}" ]] || fail "the metainfo launches '$launchable', not ${entry##*/}"
    grep -q '<image>https://[^<]*/docs/swarm\.png</image>' "$metainfo" ||
      fail "the metainfo's screenshot is not docs/swarm.png"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's licence"
    ;;

  copyright)
    copyright=$stage$prefix/share/doc/swarm/copyright
    [[ -f $copyright ]] || fail "no $copyright"
    head -n1 "$copyright" |
      grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright file is not in the machine-readable format"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$copyright" ||
      fail "the copyright file's Copyright line is not LICENSE's"
    grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
    # Inside a field a blank line is " ."; an empty line would end the field.
    ! grep -qE '^[[:space:]]+$' "$copyright" || fail "the licence text has blank lines that are not \" .\""
    # The text after "License:", unindented, is LICENSE's from "Permission" on.
    same "licence text" "$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")" \
      "$(sed -n '/^License: /,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')"
    ;;

  package | cross-package)
    rm -rf "$work" && mkdir -p "$work"
    if [[ $case_name == package ]]; then
      cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
      debs=("$work"/swarm_*.deb)
      arch=$(dpkg --print-architecture)
    else
      arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
      [[ -n $arch && $arch != "$(dpkg --print-architecture)" ]] || fail "$build is no cross build"
      debs=("$build"/swarm_*_"$arch".deb)
    fi
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, found: ${debs[*]}"
    deb=${debs[0]}
    same "packaged files" "$(expected_files /usr)" \
      "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort)"
    [[ $(dpkg-deb -f "$deb" Package) == swarm ]] || fail "package name"
    [[ $(dpkg-deb -f "$deb" Architecture) == "$arch" ]] ||
      fail "architecture $(dpkg-deb -f "$deb" Architecture), expected $arch"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # Every shared library the packaged binary needs comes from a package
    # named in Depends. GLFW's own is 3.4 or later; a GLFW linked into the
    # binary loads those of X11 and Wayland at run time, which Depends names
    # too.
    mapfile -t names < <(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g')
    dpkg-deb -x "$deb" "$work/root"
    mapfile -t needed < <(readelf -d "$work/root/usr/bin/swarm" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    ((${#needed[@]} > 0)) || fail "the packaged binary needs no shared library"
    if [[ " ${needed[*]} " == *" libglfw.so.3 "* ]]; then
      grep -Eq '(^|, )libglfw3 \(>= 3\.4' <<<"$depends" || fail "Depends does not ask GLFW 3.4: $depends"
    else
      needed+=(libX11.so.6 libXrandr.so.2 libXcursor.so.1 libXi.so.6 libwayland-client.so.0
        libwayland-cursor.so.0 libwayland-egl.so.1 libxkbcommon.so.0 libEGL.so.1)
    fi
    multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
    for soname in "${needed[@]}"; do
      if [[ $case_name == package ]]; then
        # (Consumers read all their input: an early exit would fail the pipe.)
        path=$(ldconfig -p | awk -v n="$soname" '!found && $1 == n && /x86-64/ { print $NF; found = 1 }')
        [[ -n $path ]] || fail "$soname not found by ldconfig"
        owner=$( (dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path") | sed -n '1s/:.*//p')
        [[ -n $owner ]] || fail "no package owns $path"
      else
        # The sysroot's list of its packages' files, "package: /path".
        owner=$(awk -v lib="/usr/lib/$multiarch/$soname" -v oldlib="/lib/$multiarch/$soname" \
          '!found && ($2 == lib || $2 == oldlib) { sub(/:$/, "", $1); print $1; found = 1 }' \
          "$build/sysroot/DEBIAN/files")
        [[ -n $owner ]] || fail "no package in $build/sysroot has $soname"
      fi
      grep -qxF "$owner" <<<"$(printf '%s\n' "${names[@]}")" || fail "Depends lacks $owner (for $soname)"
    done
    ;;

  run)
    bin_dir=$stage$prefix/bin
    [[ -x $bin_dir/swarm ]] || fail "no staged binary"
    export PATH=$bin_dir:$PATH
    [[ $(command -v swarm) == "$bin_dir/swarm" ]] || fail "swarm by name is $(command -v swarm)"
    out=$work/run && rm -rf "$out" && mkdir -p "$out"
    # A dock matches a window to its launcher by the entry's StartupWMClass.
    wm_class=$(sed -n 's/^StartupWMClass=//p' "$stage$prefix/share/applications/swarm.desktop")
    [[ -n $wm_class ]] || fail "the desktop entry names no StartupWMClass"
    # The checks run under a private Xvfb of their own.
    # shellcheck disable=SC2016  # a script of its own, expanded by the inner shell
    "$source_dir/scripts/with-xvfb.sh" bash -euo pipefail -c '
      out=$1
      wm_class=$2
      swarm >"$out/stdout" 2>"$out/stderr" &
      pid=$!
      trap "kill $pid 2>/dev/null || true" EXIT
      # One limit for the whole run, the patience of every test with a real
      # window, reached only when something is wrong; each wait ends on
      # progress.
      deadline=$((SECONDS + 120))
      window=
      while [[ -z $window ]]; do
        ((SECONDS < deadline)) && kill -0 $pid 2>/dev/null || { echo "no window" >&2; exit 1; }
        window=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n1) || true
        [[ -n $window ]] || sleep 0.05
      done
      # WM_CLASS is instance then class; the class is what the entry names.
      class=$(xprop -id "$window" WM_CLASS | sed -n "s/.*= \".*\", \"\(.*\)\"\$/\1/p")
      [[ $class == "$wm_class" ]] ||
        { echo "window class \"$class\", desktop entry StartupWMClass \"$wm_class\"" >&2; exit 1; }
      # Drawn once a capture of the window is not all black.
      until [[ $(import -window "$window" -format "%[fx:maxima > 0]" info: 2>/dev/null) == 1 ]]; do
        ((SECONDS < deadline)) || { echo "the window stayed black" >&2; exit 1; }
        sleep 0.05
      done
      xdotool key Escape
      while kill -0 $pid 2>/dev/null; do
        ((SECONDS < deadline)) || { echo "no stop after Escape" >&2; exit 1; }
        sleep 0.05
      done
      status=0
      wait $pid || status=$?
      trap - EXIT
      [[ $status -eq 0 ]] || { echo "status $status" >&2; exit 1; }
    ' _ "$out" "$wm_class" || { cat "$out/stdout" "$out/stderr" >&2 2>/dev/null; fail "the installed swarm did not run cleanly"; }
    [[ ! -s $out/stdout && ! -s $out/stderr ]] ||
      { cat "$out/stdout" "$out/stderr" >&2; fail "the installed swarm printed something"; }
    ;;

  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
