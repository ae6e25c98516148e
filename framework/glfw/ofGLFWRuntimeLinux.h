#pragma once

#include <dlfcn.h>

// What only some GLFW builds have, looked up at run time, so that one binary
// runs on GLFW's X11 build, its Wayland build and 3.4, which has both.

// GLFW 3.4's platform hint and platforms, by value, so that a build against
// 3.3's headers also chooses and asks when it runs on 3.4.
constexpr int ofGLFWPlatformHint = 0x00050003;
constexpr int ofGLFWPlatformWayland = 0x00060003;
constexpr int ofGLFWPlatformX11 = 0x00060004;

// GLFW's function `name`, or null where this GLFW has none.
template <class Function>
Function ofGLFWFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}
