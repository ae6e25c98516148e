#!/usr/bin/env bash
# Unpacks Debian's arm64 builds of what swarm links, what its tests link and
# what runs it under qemu (GLFW, GLEW, GL, X11, Wayland, GoogleTest, Mesa), with all
# they depend on, into BUILD_DIR/sysroot, once. The packages come from the
# machine's own Debian release through an apt configuration of its own
# inside BUILD_DIR, whose native architecture is arm64 and which installs
# nothing: dpkg's database, its architectures and the system's apt lists are
# left alone.
# For dpkg-shlibdeps the sysroot also gets DEBIAN/symbols and DEBIAN/shlibs,
# all the packages' own put together; DEBIAN/files lists each package's
# files ("package: /path").
# Usage: scripts/arm64-sysroot.sh BUILD_DIR
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
mkdir -p "$1"
build=$(cd "$1" && pwd)
sysroot=$build/sysroot
# The compiler and its C and C++ libraries come from the cross toolchain:
# their arm64 headers stay out of the sysroot.
# Where the release's GLFW is older than 3.4 (bookworm), the build makes 3.4
# from Debian's sources (scripts/glfw-deps.sh) against the headers of what
# it loads at run time; the package depends on those libraries.
wanted=(libglfw3-dev libglew-dev libgl-dev libx11-dev libwayland-dev libgtest-dev libgl1-mesa-dri
  libglx-mesa0 libxrandr-dev libxinerama-dev libxcursor-dev libxi-dev libxkbcommon-dev
  libx11-xcb1 libdecor-0-0 libegl1)
toolchain_own=(libc6-dev linux-libc-dev libcrypt-dev libstdc++-12-dev libstdc++-14-dev
  libgcc-12-dev libgcc-14-dev)
# Debian's archive has arm64 builds of the same release beside the amd64
# ones; other distributions keep theirs elsewhere or under other names.
. /etc/os-release
if [[ ${ID:-} != debian || -z ${VERSION_CODENAME:-} ]] || ! command -v apt-get >/dev/null; then
  echo "$0: the arm64 build unpacks Debian's own arm64 packages: it runs on Debian (12, 13)" >&2
  exit 1
fi
suite=$VERSION_CODENAME
stamp=$sysroot/DEBIAN/.unpacked-$suite-$(printf '%s\n' "${wanted[@]}" | md5sum | cut -c1-8)
[[ -f $stamp ]] && exit 0

apt_dir=$build/sysroot-apt
rm -rf "$apt_dir" "$sysroot"
mkdir -p "$apt_dir/debs" "$sysroot/DEBIAN"
# apt's native architecture is arm64 there, and its empty status makes it
# fetch the whole closure.
. "$(dirname "$0")/private-apt.sh"
APT_EXTRA_CONF='APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";' private_apt "$apt_dir" deb "$suite" "$suite-updates"

echo "Fetching Debian's arm64 packages ($suite) into $sysroot"
apt-get update -qq
mapfile -t closure < <(apt-get -s install "${wanted[@]}" | sed -n 's/^Inst \([^ ]*\) .*/\1/p')
((${#closure[@]} > 0)) || { echo "$0: apt found no packages to fetch" >&2; exit 1; }
mapfile -t fetch < <(printf '%s\n' "${closure[@]}" | grep -vxF -f <(printf '%s\n' "${toolchain_own[@]}"))
(cd "$apt_dir/debs" && apt-get download -qq "${fetch[@]}" 2>"$apt_dir/download.log") ||
  { cat "$apt_dir/download.log" >&2; exit 1; }

for deb in "$apt_dir"/debs/*.deb; do
  package=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -x "$deb" "$sysroot"
  dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n "s|^\./\(.*[^/]\)\$|$package: /\1|p" \
    >>"$sysroot/DEBIAN/files"
  control=$apt_dir/control/$package
  mkdir -p "$control"
  dpkg-deb -e "$deb" "$control"
  for info in symbols shlibs; do
    if [[ -f $control/$info ]]; then cat "$control/$info" >>"$sysroot/DEBIAN/$info"; fi
  done
done
# Releases whose packages install into /usr only rely on the merged /usr's
# links (the loader is /lib/ld-linux-aarch64.so.1).
for dir in bin sbin lib; do
  [[ -e $sysroot/$dir || ! -d $sysroot/usr/$dir ]] || ln -s "usr/$dir" "$sysroot/$dir"
done
rm -rf "$apt_dir/debs"
touch "$stamp"
