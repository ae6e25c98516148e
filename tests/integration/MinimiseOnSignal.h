#pragma once

#include <cstdlib>
#include <string>

#include "ChildProcess.h"

// Makes the program minimise its window on SIGUSR1, as its minimise button
// would: a library of the tests, preloaded, calls glfwIconifyWindow (on
// Wayland xdg_toplevel.set_minimized).
inline void minimiseOnSignal(ChildProcess::EnvChanges& env) {
  env["LD_PRELOAD"] = SWARM_ICONIFY_ON_SIGNAL;
  // A sanitizer runtime need not come first when a library is preloaded.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
}
