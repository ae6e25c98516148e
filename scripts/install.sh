#!/usr/bin/env bash
# Installs the program from a build directory under PREFIX (staged under
# $DESTDIR when that is set), or removes exactly what such an install put in
# place: the files its manifest lists (BUILD_DIR/install_manifest.txt) and
# the directories it had to create, kept beside it (install_manifest_dirs.txt),
# each only once empty. Both name paths without $DESTDIR, so give uninstall
# the same DESTDIR. A COMPONENT installs only its files, with the manifest
# install_manifest_COMPONENT.txt. Uses sudo when not run as root and the
# destination is not writable.
# Usage: scripts/install.sh install BUILD_DIR PREFIX [COMPONENT]
#        scripts/install.sh uninstall MANIFEST
set -euo pipefail

usage() {
  echo "usage: $0 install BUILD_DIR PREFIX [COMPONENT] | uninstall MANIFEST" >&2
  exit 2
}

# The nearest directory at or above $1 that exists.
existing_dir() {
  local d=$1
  while [[ ! -d $d ]]; do d=$(dirname "$d"); done
  echo "$d"
}

# Sets `sudo` to (sudo) when any of the given paths is not writable by us.
sudo=()
need_sudo_for() {
  [[ $(id -u) -ne 0 ]] || return 0
  local p
  for p; do
    [[ -w $(existing_dir "$p") ]] || { sudo=(sudo); return 0; }
  done
}

destdir=${DESTDIR:-}
case "${1:-}" in
  install)
    (($# == 3 || $# == 4)) || usage
    build=$2
    prefix=$3
    component=()
    manifest=$build/install_manifest.txt
    if (($# == 4)); then
      component=(--component "$4")
      manifest=$build/install_manifest_$4.txt
    fi
    # Which directories the install will create: those of a trial install
    # into an empty directory that the destination lacks.
    trial=$(mktemp -d)
    trap 'rm -rf "$trial"' EXIT
    DESTDIR=$trial cmake --install "$build" --prefix "$prefix" "${component[@]}" >/dev/null
    (cd "$trial" && find . -mindepth 1 -type d -printf '/%P\n') | while read -r d; do
      [[ -d $destdir$d ]] || echo "$d"
    done >"$trial/dirs"
    need_sudo_for "$destdir$prefix"
    "${sudo[@]}" env DESTDIR="$destdir" \
      cmake --install "$build" --prefix "$prefix" --strip "${component[@]}"
    mv "$trial/dirs" "${manifest%.txt}_dirs.txt"
    # A manifest written through sudo stays ours, so later installs can replace it.
    if ((${#sudo[@]})); then sudo chown "$(id -u):$(id -g)" "$manifest"; fi
    ;;
  uninstall)
    (($# == 2)) || usage
    manifest=$2
    [[ -f $manifest ]] || { echo "nothing to uninstall: $manifest is missing (make install writes it)" >&2; exit 1; }
    mapfile -t files < <(grep -v '^$' "$manifest" | sed "s|^|$destdir|")
    # The created directories, deepest first.
    created=()
    if [[ -f ${manifest%.txt}_dirs.txt ]]; then
      mapfile -t created < <(sed "s|^|$destdir|" "${manifest%.txt}_dirs.txt" | sort -r)
    fi
    parents=()
    for f in "${files[@]}"; do parents+=("$(dirname "$f")"); done
    need_sudo_for "${parents[@]}"
    for f in "${files[@]}"; do
      if [[ -e $f || -L $f ]]; then
        echo "-- Removing: $f"
        "${sudo[@]}" rm -f -- "$f"
      else
        echo "-- Already gone: $f"
      fi
    done
    for d in "${created[@]}"; do
      [[ -d $d ]] || continue
      if [[ -z $(ls -A "$d") ]]; then
        echo "-- Removing: $d/"
        "${sudo[@]}" rmdir -- "$d"
      else
        echo "-- Keeping: $d/ (not empty)"
      fi
    done
    ;;
  *) usage ;;
esac
