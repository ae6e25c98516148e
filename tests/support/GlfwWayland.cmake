# Which GLFW serves Wayland in the tests and benchmarks. GLFW 3.4 has both
# backends in one library. Older systems (Debian 12, GLFW 3.3) have a
# separate Wayland build that conflicts with the X11 one: it is unpacked into
# the build tree, never installed, and loaded through LD_LIBRARY_PATH.
# Sets SWARM_WAYLAND_GLFW_LIBDIR (empty for the system library) and
# SWARM_WAYLAND_GLFW_3_4, and defines the target swarm_glfw_wayland that
# unpacks the library where it is needed.
if(glfw3_VERSION VERSION_GREATER_EQUAL 3.4)
  set(SWARM_WAYLAND_GLFW_LIBDIR "")
  set(SWARM_WAYLAND_GLFW_3_4 1)
  if(NOT TARGET swarm_glfw_wayland)
    add_custom_target(swarm_glfw_wayland)
  endif()
else()
  set(SWARM_WAYLAND_GLFW_3_4 0)
  set(_unpacked ${CMAKE_BINARY_DIR}/glfw-wayland)
  set(SWARM_WAYLAND_GLFW_LIBDIR ${_unpacked}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  if(NOT TARGET swarm_glfw_wayland)
    add_custom_command(
      OUTPUT ${SWARM_WAYLAND_GLFW_LIBDIR}/libglfw.so.3
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/unpack-glfw-wayland.sh ${_unpacked}
      COMMENT "Unpacking Debian's Wayland build of GLFW into the build tree (not installed)"
      VERBATIM)
    add_custom_target(swarm_glfw_wayland DEPENDS ${SWARM_WAYLAND_GLFW_LIBDIR}/libglfw.so.3)
  endif()
endif()
