#pragma once

// GLFW's Wayland connection, which the display watch and the frame pacer
// share (Linux).
#define GLFW_EXPOSE_NATIVE_WAYLAND
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

// The Wayland display GLFW is connected to, or null where it runs on X11.
// After glfwInit.
inline wl_display* ofGLFWWaylandDisplay() {
  return glfwGetPlatform() == GLFW_PLATFORM_WAYLAND ? glfwGetWaylandDisplay() : nullptr;
}
