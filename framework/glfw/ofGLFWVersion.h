#pragma once

#include <GLFW/glfw3.h>

// Whether the GLFW the program runs on is 3.4 or later: the hints of 3.4 are
// given by value, so that a build against 3.3's headers uses them on 3.4.
inline bool ofGLFWRuntimeIs34() {
  int major = 0, minor = 0, revision = 0;
  glfwGetVersion(&major, &minor, &revision);
  return major > 3 || (major == 3 && minor >= 4);
}
