# Read by cpack before it packs. dpkg-shlibdeps runs through a wrapper that
# lets GLFW's dependency be met by either of Debian's builds of it.
set(SHLIBDEPS_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/shlibdeps.sh")
# dpkg-shlibdeps reads the libraries of a package of another architecture
# as that architecture's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
