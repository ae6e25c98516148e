#!/usr/bin/env bash
# The exe's resources follow the manifest and the icon they are compiled
# from: a copy of dist/windows builds a small swarm.exe with the project's
# own rules (windows.cmake), then its manifest and its icon change, and
# after each change an incremental build's exe holds the new one.
# Usage: resources_rebuilt.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/src/dist/windows"
cp "$source_dir"/dist/windows/* "$work/src/dist/windows/"
cp "$source_dir/LICENSE" "$work/src/"
cat >"$work/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(swarm VERSION 1.0.0 DESCRIPTION "resources" LANGUAGES C)
add_executable(swarm main.c)
include(dist/windows/windows.cmake)
EOF
echo 'int main(void) { return 0; }' >"$work/src/main.c"
manifest=$work/src/dist/windows/swarm.manifest
icon=$work/src/dist/windows/swarm.ico
exe=$work/build/swarm.exe

build() {
  cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
}
holds() { grep -c -F -a "$1" "$exe" >/dev/null; }

cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
build
holds PerMonitorV2 || { echo "FAIL: the first build's exe has no manifest"; exit 1; }

# A comment at the manifest's end.
marker="rebuilt-manifest-$$"
echo "<!-- $marker -->" >>"$manifest"
build
holds "$marker" || { echo "FAIL: the exe keeps the manifest it had"; exit 1; }

# Sixteen bytes of the 16 x 16 image's pixels (after its 40-byte header).
u() { od -An -t"u$2" -j "$1" -N "$2" "$icon" | tr -d ' '; }
count=$(u 4 2)
pixels=
for ((i = 0; i < count; i++)); do
  if [[ $(u $((6 + 16 * i)) 1) == 16 ]]; then pixels=$(($(u $((6 + 16 * i + 12)) 4) + 40)); fi
done
[[ -n $pixels ]] || { echo "FAIL: swarm.ico has no 16 x 16 image"; exit 1; }
pattern="icon-changed-$(printf '%04d' $(($$ % 10000)))"
printf '%s' "${pattern:0:16}" | dd of="$icon" bs=1 seek="$pixels" conv=notrunc status=none
build
holds "${pattern:0:16}" || { echo "FAIL: the exe keeps the icon it had"; exit 1; }
echo "the manifest and the icon each rebuilt the exe's resources"
