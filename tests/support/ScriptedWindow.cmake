# swarm_scripted_window: the window without a display (ScriptedWindow) and
# its recording renderer, for the tests and for the benchmarks that time the
# application without one.
if(NOT TARGET swarm_scripted_window)
  add_library(swarm_scripted_window STATIC ${CMAKE_CURRENT_LIST_DIR}/ScriptedWindow.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/RecordingRenderer.cpp)
  target_include_directories(swarm_scripted_window PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(swarm_scripted_window PUBLIC swarm_framework)
endif()
