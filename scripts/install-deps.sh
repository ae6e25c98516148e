#!/usr/bin/env bash
# Makes sure that what a make target needs is there, and installs what is
# missing with the distribution's package manager: apt-get (Debian, Ubuntu),
# dnf (Fedora), pacman (Arch) or zypper (openSUSE). What is there is found by
# looking for it (a command on PATH, a pkg-config module, a shared library, a
# file), never in a package database, so a target whose needs are all
# present runs without asking any package manager. Says what it installs;
# uses sudo when not run as root. Where something is missing and cannot be
# installed, it prints one line naming it and exits with status 1.
# Usage: scripts/install-deps.sh build|test|bench|soak|package|pictures|web|web-page|windows|arm64|lint
# SWARM_OS_RELEASE names another os-release file (for its tests).
set -euo pipefail

# One need a line: its name, how to find it, and its package on Debian,
# Fedora, Arch and openSUSE ("-" where it is not mapped). Probes:
# cmd:NAME a command on PATH, pc:MODULE a pkg-config module, lib:SONAME a
# library the dynamic loader knows, path:GLOB a file that exists;
# pc:MODULE>=VERSION a module of that version or later.
needs_table() {
  cat <<'EOF'
cxx            cmd:g++                         g++                    gcc-c++             base-devel  gcc-c++
make           cmd:make                        make                   make                base-devel  make
cmake          cmd:cmake                       cmake                  cmake               cmake       cmake
pkg-config     cmd:pkg-config                  pkg-config             pkgconf-pkg-config  pkgconf     pkg-config
glfw3          pc:glfw3>=3.4                   libglfw3-dev           glfw-devel          glfw        libglfw-devel
glfw3-older    pc:glfw3                        libglfw3-dev           glfw-devel          glfw        libglfw-devel
wayland        pc:wayland-client               libwayland-dev         wayland-devel       wayland     wayland-devel
wayland-scanner cmd:wayland-scanner            libwayland-bin         -                   -           -
xrandr         pc:xrandr                       libxrandr-dev          -                   -           -
xinerama       pc:xinerama                     libxinerama-dev        -                   -           -
xcursor        pc:xcursor                      libxcursor-dev         -                   -           -
xi             pc:xi                           libxi-dev              -                   -           -
xkbcommon-dev  pc:xkbcommon                    libxkbcommon-dev       -                   -           -
glew           pc:glew                         libglew-dev            glew-devel          glew        glew-devel
gl             pc:gl                           libgl-dev              mesa-libGL-devel    mesa        Mesa-libGL-devel
x11            pc:x11                          libx11-dev             libX11-devel        libx11      libX11-devel
gtest-source   path:/usr/src/googletest/CMakeLists.txt googletest     -                   -           -
gtest          pc:gtest                        libgtest-dev           -                   -           -
xdamage        pc:xdamage                      libxdamage-dev         -                   -           -
xvfb           cmd:Xvfb                        xvfb                   -                   -           -
xauth          cmd:xauth                       xauth                  -                   -           -
xdotool        cmd:xdotool                     xdotool                -                   -           -
x11-utils      cmd:xprop                       x11-utils              -                   -           -
imagemagick    cmd:import                      imagemagick            -                   -           -
desktop-check  cmd:desktop-file-validate       desktop-file-utils     -                   -           -
appstream      cmd:appstreamcli                appstream              -                   -           -
shlibdeps      cmd:dpkg-shlibdeps              dpkg-dev               -                   -           -
file           cmd:file                        file                   -                   -           -
unzip          cmd:unzip                       unzip                  -                   -           -
openbox        cmd:openbox                     openbox                -                   -           -
weston         cmd:weston                      weston                 -                   -           -
egl            lib:libEGL.so.1                 libegl1                -                   -           -
egl-mesa       lib:libEGL_mesa.so.0            libegl-mesa0           -                   -           -
wayland-egl    lib:libwayland-egl.so.1         libwayland-egl1        -                   -           -
wayland-cursor lib:libwayland-cursor.so.0      libwayland-cursor0     -                   -           -
xkbcommon      lib:libxkbcommon.so.0           libxkbcommon0          -                   -           -
libdecor-plugin path:/usr/lib/*/libdecor/plugins-1/*.so libdecor-0-plugin-1-cairo - -       -
libdecor       lib:libdecor-0.so.0             libdecor-0-0           -                   -           -
sway           cmd:sway                        sway                   -                   -           -
swaybg         cmd:swaybg                      swaybg                 -                   -           -
grim           cmd:grim                        grim                   -                   -           -
xwayland       cmd:Xwayland                    xwayland               -                   -           -
mutter         cmd:mutter                      mutter                 -                   -           -
kwin           cmd:kwin_wayland                kwin-wayland           -                   -           -
dbus-session   cmd:dbus-run-session            dbus-daemon            -                   -           -
benchmark      pc:benchmark                    libbenchmark-dev       -                   -           -
xwd            cmd:xwd                         x11-apps               -                   -           -
webp           cmd:img2webp                    webp                   -                   -           -
emscripten     cmd:emcc                        emscripten             -                   -           -
python3        cmd:python3                     python3                -                   -           -
chromium       cmd:chromium                    chromium               -                   -           -
node           cmd:node                        nodejs                 -                   -           -
npm            cmd:npm                         npm                    -                   -           -
firefox        cmd:firefox-esr                 firefox-esr            -                   -           -
webkit-driver  cmd:WebKitWebDriver             webkit2gtk-driver      -                   -           -
minibrowser    path:/usr/lib/*/webkit2gtk-4.1/MiniBrowser webkit2gtk-driver - -            -
mingw-w64      cmd:x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix - -           -
dpkg-source    cmd:dpkg-source                 dpkg-dev               -                   -           -
keyring        path:/usr/share/keyrings/debian-archive-keyring.gpg debian-archive-keyring - - -
wine           cmd:wine                        wine                   -                   -           -
wine64         path:/usr/lib/wine/wine64       wine64                 -                   -           -
nsis           cmd:makensis                    nsis                   -                   -           -
aarch64-cxx    cmd:aarch64-linux-gnu-g++       g++-aarch64-linux-gnu  -                   -           -
qemu-aarch64   cmd:qemu-aarch64                qemu-user              -                   -           -
shellcheck     cmd:shellcheck                  shellcheck             -                   -           -
eslint         cmd:eslint                      eslint                 -                   -           -
EOF
}

build=(cxx make cmake pkg-config glfw3 glew gl x11 wayland)
# Where the distribution's GLFW is older than 3.4 (Debian 12), the build
# makes GLFW 3.4 from Debian's sources (scripts/glfw-deps.sh), which needs
# these in its place.
glfw_source=(dpkg-source keyring wayland wayland-scanner xrandr xinerama xcursor xi xkbcommon-dev)
x_test=(gtest gtest-source xdamage xvfb xauth xdotool x11-utils imagemagick)
# A Wayland compositor for the tests, what GLFW's Wayland backend loads, and
# a libdecor plugin for its decorations.
wayland=(weston egl egl-mesa wayland-egl wayland-cursor xkbcommon libdecor-plugin)
# The desktops users run, for the window tests: sway (wlroots) with a
# coloured background, screenshots and XWayland; GNOME's mutter and
# KDE's kwin, each nested in a private Xvfb, mutter on a D-Bus session bus.
desktops=(sway swaybg grim xwayland mutter kwin dbus-session)
# The package names what a GLFW linked into the program loads at run time,
# as found here (cmake/glfw-loads.cmake); the build's own needs bring the rest.
package=(shlibdeps file egl libdecor)
# The install and package checks, and the listing of the Windows ZIP.
install_test=(desktop-check appstream "${package[@]}" unzip)
# A window manager under which the Wine tests minimise and restore swarm.exe.
windows_test=(openbox)
# The page: emscripten (its node and clang come with it), python3 to serve
# it, GoogleTest's source for the unit tests under node.
web=(emscripten cmake make python3 gtest-source)
# The page's tests run it in Chromium and Firefox, driven from node with
# puppeteer-core from npm, and in WebKitGTK's MiniBrowser through
# WebKitWebDriver; Firefox's WebGL and WebKit need an X display.
web_page=(chromium firefox webkit-driver minibrowser xvfb node npm cmake make)
# The Windows cross-build: mingw-w64 (posix threads), Debian's sources of
# GLFW and GLEW (dpkg-source, the archive's keyring), GoogleTest's source,
# Wine for the tests and NSIS for the installer.
windows=(cmake make mingw-w64 dpkg-source keyring gtest-source wine wine64 nsis)
# The arm64 cross-build: the cross compiler, Debian's arm64 packages
# fetched with apt-get and unpacked into the build tree (the archive's
# keyring; never installed), dpkg-shlibdeps and file for the .deb, and
# qemu-user to run it.
arm64=(cmake make aarch64-cxx keyring shlibdeps file qemu-aarch64)
# The checks of the shell scripts and of the page's JavaScript (make lint).
lint=(shellcheck eslint)

target=${1:-build}
case "$target" in
  build) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${x_test[@]}" "${wayland[@]}" "${desktops[@]}" "${install_test[@]}"
    "${windows_test[@]}" "${web[@]}" "${web_page[@]}" "${lint[@]}") ;;
  bench) want=("${build[@]}" "${x_test[@]}" "${wayland[@]}" benchmark "${web[@]}" "${web_page[@]}"
    "${windows_test[@]}") ;;
  soak) want=("${build[@]}" "${x_test[@]}") ;;
  package) want=("${build[@]}" "${package[@]}") ;;
  pictures) want=("${build[@]}" xvfb xdotool xwd imagemagick webp) ;;
  web) want=("${web[@]}") ;;
  web-page) want=("${web_page[@]}") ;;
  windows) want=("${windows[@]}") ;;
  arm64) want=("${arm64[@]}") ;;
  lint) want=("${lint[@]}") ;;
  *) echo "usage: $0 build|test|bench|soak|package|pictures|web|web-page|windows|arm64|lint" >&2; exit 2 ;;
esac

# The distribution's family: which column of the table names its packages
# and which package manager installs them.
os_release=${SWARM_OS_RELEASE:-/etc/os-release}
[[ -r $os_release ]] || os_release=/usr/lib/os-release
os_id=unknown
family=
if [[ -r $os_release ]]; then
  # shellcheck source=/dev/null  # whichever distribution's file this is
  ids=$(. "$os_release" && echo "${ID:-} ${ID_LIKE:-}")
  # shellcheck source=/dev/null
  os_id=$(. "$os_release" && echo "${ID:-unknown}")
  for id in $ids; do
    case "$id" in
      debian | ubuntu) family=debian ;;
      fedora | rhel | centos) family=fedora ;;
      arch) family=arch ;;
      opensuse | suse | opensuse-*) family=opensuse ;;
    esac
    [[ -n $family ]] && break
  done
fi
case "$family" in
  debian) column=3 manager=apt-get ;;
  fedora) column=4 manager=dnf ;;
  arch) column=5 manager=pacman ;;
  opensuse) column=6 manager=zypper ;;
  *) column=0 manager= ;;
esac

# The loader's cache lives in sbin, which is not on every user's PATH.
ldconfig_path=$PATH:/usr/sbin:/sbin
present() {  # probe
  local kind=${1%%:*} what=${1#*:} f listing
  case "$kind" in
    cmd) command -v "$what" >/dev/null 2>&1 ;;
    pc) command -v pkg-config >/dev/null 2>&1 && pkg-config --exists "${what/>=/ >= }" ;;
    # The whole listing is read before it is matched: a grep -q on a pipe
    # from ldconfig would end at its first match, and ldconfig, still
    # writing a listing larger than the pipe holds, would die of SIGPIPE.
    lib)
      listing=$(PATH=$ldconfig_path ldconfig -p 2>/dev/null) || return 1
      grep -q "^[[:space:]]*$what " <<<"$listing"
      ;;
    path)
      for f in $what; do [[ -e $f ]] && return 0; done
      return 1
      ;;
  esac
}

# Fills `missing` with the lines of the table whose needs are wanted and not there.
find_missing() {
  missing=()
  local name probe
  while read -r name probe _; do
    [[ " ${want[*]} " == *" $name "* ]] || continue
    present "$probe" || missing+=("$name")
  done < <(needs_table)
}

# GLFW 3.4 is wanted. On Debian and Ubuntu, an older GLFW's place is taken
# by what building 3.4 from Debian's sources needs: in `want` when an older
# GLFW is there (or still there after installing the distribution's), and
# as soon as all of it is there.
glfw_source_present() {
  local name
  for name in "${glfw_source[@]}"; do present "$(probe_of "$name")" || return 1; done
}
build_glfw_where_older() {
  [[ $family == debian && " ${want[*]} " == *" glfw3 "* ]] || return 0
  if glfw_source_present || { ! present "pc:glfw3>=3.4" && present pc:glfw3; }; then
    local name kept=()
    for name in "${want[@]}"; do [[ $name == glfw3 ]] || kept+=("$name"); done
    want=("${kept[@]}" "${glfw_source[@]}")
  fi
}

# The package that meets a need here, or "" where the table does not map it.
package_of() {
  ((column > 0)) || { echo ""; return; }
  local pkg
  pkg=$(needs_table | awk -v n="$1" -v c="$column" '$1 == n { print $c }')
  [[ $pkg == - ]] && pkg=
  echo "$pkg"
}

probe_of() { needs_table | awk -v n="$1" '$1 == n { print $2 }'; }

# What is missing, in one line: the distribution's package names where the
# table maps them, otherwise what was looked for.
describe() {
  local name pkg probe out=()
  for name; do
    pkg=$(package_of "$name")
    if [[ -n $pkg ]]; then
      out+=("$pkg")
    else
      probe=$(probe_of "$name")
      case "${probe%%:*}" in
        cmd) out+=("the command ${probe#*:}") ;;
        pc) out+=("the pkg-config module ${probe#*:}") ;;
        lib) out+=("the library ${probe#*:}") ;;
        path) out+=("${probe#*:}") ;;
      esac
    fi
  done
  local joined
  joined=$(printf '%s, ' "${out[@]}")
  echo "${joined%, }"
}

# The command that installs the packages with this distribution's manager.
install_command() {
  case "$manager" in
    apt-get) echo "apt-get install $*" ;;
    dnf) echo "dnf install $*" ;;
    pacman) echo "pacman -S --needed $*" ;;
    zypper) echo "zypper install $*" ;;
  esac
}

build_glfw_where_older
find_missing
((${#missing[@]} == 0)) && exit 0

# Fills `packages` with the packages to install for what is missing, each
# once, in the table's order, and `unmapped` with what this distribution's
# names do not cover.
packages_of_missing() {
  packages=()
  unmapped=()
  local name pkg
  for name in "${missing[@]}"; do
    pkg=$(package_of "$name")
    if [[ -z $pkg ]]; then
      unmapped+=("$name")
    elif [[ " ${packages[*]} " != *" $pkg "* ]]; then
      packages+=("$pkg")
    fi
  done
}

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

give_up() {  # reason
  local it=them
  ((${#missing[@]} == 1)) && it=it
  echo "install-deps: make $target is missing $(describe "${missing[@]}"); ${1//them/$it}" >&2
  exit 1
}

install_packages() {  # package...
  echo "Installing missing packages with $manager: $*"
  installed+=("$@")
  case "$manager" in
    apt-get)
      export DEBIAN_FRONTEND=noninteractive
      # Another apt run (an unattended upgrade, a second make) may hold the lock.
      local lock=(-o DPkg::Lock::Timeout=600) log
      # apt's own chatter (debconf's notes) is shown only when it fails.
      log=$(mktemp)
      { "${sudo[@]}" apt-get "${lock[@]}" update -qq &&
        "${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "$@"; } \
        >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 1; }
      rm -f "$log"
      ;;
    dnf) "${sudo[@]}" dnf install -y "$@" ;;
    pacman) "${sudo[@]}" pacman -S --needed --noconfirm "$@" ;;
    zypper) "${sudo[@]}" zypper --non-interactive install "$@" ;;
  esac
}

packages_of_missing
if ((${#unmapped[@]} > 0)); then
  if [[ $family == "" ]]; then
    give_up "install them with your distribution's package manager (${os_id} is not one this script knows)"
  fi
  give_up "this target's packages are known only for Debian and Ubuntu"
fi
if ! command -v "$manager" >/dev/null 2>&1; then
  give_up "install them with: ${sudo[*]:+sudo }$(install_command "${packages[@]}")"
fi
if ((${#sudo[@]} > 0)) && ! command -v sudo >/dev/null 2>&1; then
  give_up "run as root: $manager is there but sudo is not"
fi

installed=()
install_packages "${packages[@]}"
# What the packages were expected to bring must now be there. Where the
# distribution's GLFW came older than 3.4, what building 3.4 from Debian's
# sources needs is installed next.
find_missing
if [[ $family == debian && " ${missing[*]} " == " glfw3 " ]] && present pc:glfw3; then
  build_glfw_where_older
  find_missing
  packages_of_missing
  ((${#missing[@]} == 0)) || install_packages "${packages[@]}"
  find_missing
fi
((${#missing[@]} == 0)) || give_up "still not found after installing ${installed[*]}"
