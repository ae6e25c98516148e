# Read by cpack before it packs. dpkg-shlibdeps runs through a wrapper that
# adds the libraries a GLFW linked into the binary loads at run time.
set(SHLIBDEPS_EXECUTABLE "${CMAKE_CURRENT_LIST_DIR}/shlibdeps.sh")
if(CPACK_SWARM_GLFW_LOADS_MISSING)
  message(FATAL_ERROR "GLFW loads ${CPACK_SWARM_GLFW_LOADS_MISSING} at run time, which were not "
          "here when the build was configured: the package could not depend on them")
endif()
if(CPACK_SWARM_GLFW_LOADS)
  set(ENV{SWARM_GLFW_LOADS} ${CPACK_SWARM_GLFW_LOADS})
endif()
# dpkg-shlibdeps reads the libraries of a package of another architecture
# as that architecture's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
