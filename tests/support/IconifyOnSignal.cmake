# swarm_iconify_on_signal: a library that, preloaded into the program,
# minimises its window on SIGUSR1 (for the tests and the benchmarks). It
# takes only GLFW's header: it calls the GLFW of the program it is loaded in.
if(NOT TARGET swarm_iconify_on_signal)
  add_library(swarm_iconify_on_signal SHARED ${CMAKE_CURRENT_LIST_DIR}/iconify_on_signal.cpp)
  target_include_directories(swarm_iconify_on_signal PRIVATE
                             $<TARGET_PROPERTY:glfw,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(swarm_iconify_on_signal PRIVATE ${CMAKE_DL_LIBS})
endif()
