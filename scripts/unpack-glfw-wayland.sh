#!/usr/bin/env bash
# Unpacks Debian's Wayland build of GLFW 3.3 (package libglfw3-wayland) into
# DIR without installing it: it conflicts with libglfw3, which the build
# links. Its soname is the same, so the unchanged program runs on Wayland
# with LD_LIBRARY_PATH=DIR/usr/lib/<multiarch>. Only needed where the
# system's GLFW is older than 3.4 (Debian 12); the test build runs it.
# Usage: scripts/unpack-glfw-wayland.sh DIR
set -euo pipefail
dir=${1:?usage: $0 DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# apt-get download writes into the current directory; as root it warns that
# the _apt user cannot write there, which is harmless.
if ! apt-get download -qq libglfw3-wayland 2>/dev/null; then
  # A fresh machine may lack the package lists.
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  apt-get download -qq libglfw3-wayland 2>/dev/null
fi
rm -rf "$dir"
mkdir -p "$dir"
dpkg-deb -x libglfw3-wayland_*.deb "$dir"
