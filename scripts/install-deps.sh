#!/usr/bin/env bash
# Installs the Debian packages that a make target needs and that are missing.
# Usage: scripts/install-deps.sh build|test|bench|soak|package|pictures|web|web-page|windows|arm64
# Says what it installs; uses sudo when not run as root.
set -euo pipefail

build_pkgs=(g++ cmake make pkg-config libglfw3-dev libglew-dev libgl-dev libx11-dev)
test_pkgs=(googletest libgtest-dev libxdamage-dev xvfb xauth xdotool x11-utils imagemagick)
# A Wayland compositor for the tests, what GLFW's Wayland backend loads (on
# Debian 12 its build is only unpacked, see unpack-glfw-wayland.sh), and a
# libdecor plugin for GLFW 3.4's decorations.
wayland_pkgs=(weston libegl1 libegl-mesa0 libwayland-egl1 libwayland-cursor0 libxkbcommon0
  libdecor-0-plugin-1-cairo)
bench_pkgs=(libbenchmark-dev xvfb xdotool)
package_pkgs=(dpkg-dev file)
test_pkgs+=(desktop-file-utils "${package_pkgs[@]}")
# The listing of the Windows ZIP.
test_pkgs+=(unzip)
pictures_pkgs=(xvfb xdotool x11-apps imagemagick webp)
# The page: Debian's emscripten (its node and clang come with it), python3 to
# serve the page, GoogleTest's source for the unit tests under node.
web_pkgs=(emscripten cmake make python3 googletest)
# The page's tests run it in Debian's Chromium, driven from node with
# puppeteer-core from npm (Debian's nodejs and npm only where no node or
# npm is on PATH).
web_test_pkgs=(chromium)
command -v node >/dev/null || web_test_pkgs+=(nodejs)
command -v npm >/dev/null || web_test_pkgs+=(npm)
# The Windows cross-build: mingw-w64 (posix threads), Debian's sources of
# GLFW and GLEW (dpkg-source, the archive's keyring), GoogleTest's source,
# Wine for the tests and NSIS for the installer.
windows_pkgs=(g++-mingw-w64-x86-64-posix dpkg-dev debian-archive-keyring googletest wine wine64
  nsis)
# The arm64 cross-build: the cross compiler, Debian's arm64 packages fetched
# and unpacked into the build tree (dpkg-deb, the archive's keyring; never
# installed), dpkg-shlibdeps and file for the package, qemu-user to run it.
arm64_pkgs=(g++-aarch64-linux-gnu dpkg-dev debian-archive-keyring file qemu-user)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  test) want+=("${test_pkgs[@]}" "${wayland_pkgs[@]}" "${web_pkgs[@]}" "${web_test_pkgs[@]}") ;;
  bench) want+=("${test_pkgs[@]}" "${wayland_pkgs[@]}" "${bench_pkgs[@]}" "${web_pkgs[@]}"
    "${web_test_pkgs[@]}") ;;
  soak) want+=("${test_pkgs[@]}") ;;
  package) want+=("${package_pkgs[@]}") ;;
  pictures) want+=("${pictures_pkgs[@]}") ;;
  web) want=("${web_pkgs[@]}") ;;
  windows) want=(cmake make "${windows_pkgs[@]}") ;;
  web-page) want=("${web_test_pkgs[@]}" cmake make) ;;
  arm64) want=(cmake make "${arm64_pkgs[@]}") ;;
  *) echo "usage: $0 build|test|bench|soak|package|pictures|web|web-page|windows|arm64" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# Drop duplicates while keeping the order.
if ((${#missing[@]} == 0)); then exit 0; fi
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
