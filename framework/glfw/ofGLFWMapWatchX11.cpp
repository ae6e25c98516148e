#include "ofGLFWMapWatch.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
// GLFW's X11 handles. Its header would bring Xrandr's too, for functions not
// used here, whose two types are plain X ids.
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_NATIVE_INCLUDE_NONE
using RRCrtc = XID;
using RROutput = XID;
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

// X11: a second connection of the program's own selects the structure
// reports of GLFW's window. Each X client has its own event mask on a
// window, so GLFW's reports stay as they are, and the window manager's unmap
// (another workspace, or minimised) arrives here as an UnmapNotify.
namespace {
Display* display(void* connection) { return static_cast<Display*>(connection); }
}  // namespace

void ofGLFWMapWatch::start(GLFWwindow* window) {
  stop();
  if (glfwGetPlatform() != GLFW_PLATFORM_X11) return;
  Display* own = XOpenDisplay(DisplayString(glfwGetX11Display()));
  if (!own) return;
  window_ = glfwGetX11Window(window);
  XSelectInput(own, window_, StructureNotifyMask);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(own, window_, &attributes)) {
    mapped_ = attributes.map_state != IsUnmapped;
  }
  connection_ = own;
}

void ofGLFWMapWatch::update() {
  if (!connection_) return;
  Display* own = display(connection_);
  XEvent event;
  while (XPending(own) > 0) {
    XNextEvent(own, &event);
    if (event.type == MapNotify && event.xmap.window == window_) mapped_ = true;
    if (event.type == UnmapNotify && event.xunmap.window == window_) mapped_ = false;
  }
}

void ofGLFWMapWatch::stop() {
  if (connection_) XCloseDisplay(display(connection_));
  connection_ = nullptr;
  window_ = 0;
  mapped_ = true;
}
