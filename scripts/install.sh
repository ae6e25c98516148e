#!/usr/bin/env bash
# Installs the program from a build directory under PREFIX (staged under
# $DESTDIR when that is set), or removes exactly the files listed in the
# manifest that such an install wrote (BUILD_DIR/install_manifest.txt; it
# names them without $DESTDIR, so give uninstall the same DESTDIR).
# A COMPONENT installs only its files, with the manifest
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
    need_sudo_for "${DESTDIR:-}$prefix"
    "${sudo[@]}" env DESTDIR="${DESTDIR:-}" \
      cmake --install "$build" --prefix "$prefix" --strip "${component[@]}"
    # A manifest written through sudo stays ours, so later installs can replace it.
    if ((${#sudo[@]})); then sudo chown "$(id -u):$(id -g)" "$manifest"; fi
    ;;
  uninstall)
    (($# == 2)) || usage
    manifest=$2
    [[ -f $manifest ]] || { echo "nothing to uninstall: $manifest is missing (make install writes it)" >&2; exit 1; }
    mapfile -t files < <(sed "s|^/|${DESTDIR:-}/|" "$manifest")
    dirs=()
    for f in "${files[@]}"; do dirs+=("$(dirname "$f")"); done
    need_sudo_for "${dirs[@]}"
    for f in "${files[@]}"; do
      [[ -n $f ]] || continue
      if [[ -e $f || -L $f ]]; then
        echo "-- Removing: $f"
        "${sudo[@]}" rm -f -- "$f"
      else
        echo "-- Already gone: $f"
      fi
    done
    ;;
  *) usage ;;
esac
