# Read by cpack before it packs. dpkg-shlibdeps runs through a wrapper that
# lets GLFW's dependency be met by either of Debian's builds of it.
set(SHLIBDEPS_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/shlibdeps.sh")
