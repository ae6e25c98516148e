# A GLFW linked statically (one built from Debian's sources) loads the
# libraries of its window systems at run time, where dpkg-shlibdeps does not
# see them. As Debian's own GLFW package does, a library of nothing, linked
# to each of them, stands for them when the package's dependencies are
# computed (dist/shlibdeps.sh passes it on); it is not installed. A shared
# GLFW names them itself.
if(NOT TARGET glfw)
  return()
endif()
get_target_property(_glfw_type glfw TYPE)
if(NOT _glfw_type STREQUAL STATIC_LIBRARY)
  return()
endif()
# Debian's list: X11, then Wayland with its decorations, and GL through EGL
# and GLX.
set(_glfw_loads libXi.so.6 libXrandr.so.2 libXcursor.so.1 libXinerama.so.1 libX11-xcb.so.1
    libXrender.so.1 libXext.so.6 libX11.so.6 libwayland-client.so.0 libwayland-cursor.so.0
    libwayland-egl.so.1 libxkbcommon.so.0 libdecor-0.so.0 libEGL.so.1 libGLX.so.0 libOpenGL.so.0)
# Those not here are named to cpack, which then refuses to pack
# (dist/cpack-options.cmake); make package installs them.
set(_glfw_load_paths)
set(CPACK_SWARM_GLFW_LOADS_MISSING)
foreach(_soname IN LISTS _glfw_loads)
  string(MAKE_C_IDENTIFIER "SWARM_GLFW_LOADS_${_soname}" _var)
  find_library(${_var} NAMES ${_soname})
  if(${_var})
    list(APPEND _glfw_load_paths ${${_var}})
  else()
    list(APPEND CPACK_SWARM_GLFW_LOADS_MISSING ${_soname})
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/glfw-loads/nothing.cpp "// GLFW's run-time libraries, for dpkg-shlibdeps\n")
add_library(swarm_glfw_loads SHARED ${CMAKE_BINARY_DIR}/glfw-loads/nothing.cpp)
target_link_options(swarm_glfw_loads PRIVATE -Wl,--no-as-needed)
target_link_libraries(swarm_glfw_loads PRIVATE ${_glfw_load_paths})
set_target_properties(swarm_glfw_loads PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/glfw-loads)
add_dependencies(swarm swarm_glfw_loads)
set(CPACK_SWARM_GLFW_LOADS ${CMAKE_BINARY_DIR}/glfw-loads/libswarm_glfw_loads.so)
