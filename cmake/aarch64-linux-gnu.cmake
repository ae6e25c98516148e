# Cross-building for 64-bit ARM Linux with Debian's aarch64-linux-gnu
# compiler, whose own C and C++ libraries it links. The other libraries come
# from a sysroot of Debian's arm64 packages (scripts/arm64-sysroot.sh), given
# as SWARM_ARM64_SYSROOT on the command line; programs and tests run under
# qemu-aarch64 against it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Seen by the compiler checks too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SWARM_ARM64_SYSROOT)
list(APPEND CMAKE_FIND_ROOT_PATH ${SWARM_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The linker finds the libraries that the sysroot's libraries need there.
set(_swarm_libdirs ${SWARM_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu
    ${SWARM_ARM64_SYSROOT}/lib/aarch64-linux-gnu)
list(TRANSFORM _swarm_libdirs PREPEND "-Wl,-rpath-link,")
string(JOIN " " _swarm_rpath_link ${_swarm_libdirs})
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_swarm_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_swarm_rpath_link}")
# pkg-config, for whoever asks it: the machine's own, reading the sysroot.
set(PKG_CONFIG_EXECUTABLE pkg-config)
set(ENV{PKG_CONFIG_LIBDIR}
    "${SWARM_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${SWARM_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${SWARM_ARM64_SYSROOT}")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu-arm64.sh
    ${SWARM_ARM64_SYSROOT})
