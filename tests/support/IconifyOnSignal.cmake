# swarm_iconify_on_signal: a library that, preloaded into the program,
# minimises its window on SIGUSR1 (for the tests and the benchmarks).
if(NOT TARGET swarm_iconify_on_signal)
  add_library(swarm_iconify_on_signal SHARED ${CMAKE_CURRENT_LIST_DIR}/iconify_on_signal.cpp)
  target_link_libraries(swarm_iconify_on_signal PRIVATE glfw ${CMAKE_DL_LIBS})
endif()
