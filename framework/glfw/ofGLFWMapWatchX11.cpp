#include <GLFW/glfw3.h>
#include <dlfcn.h>

#include "ofGLFWDisplay.h"
#include "ofGLFWMapWatch.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

// X11: a second connection of the program's own selects the structure
// reports of GLFW's window. Each X client has its own event mask on a
// window, so GLFW's reports stay as they are, and the window manager's unmap
// (another workspace, or minimised) arrives here as an UnmapNotify.
namespace {
// GLFW 3.4's platform query, by value, for builds against 3.3's headers.
constexpr int glfwPlatformX11 = 0x00060004;

// Looked up at run time: GLFW's Wayland build has no X11 functions.
template <class Function>
Function glfwFunction(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

Display* display(void* connection) { return static_cast<Display*>(connection); }
}  // namespace

void ofGLFWMapWatch::start(GLFWwindow* window) {
  stop();
  if (ofGLFWDisplay::onWayland()) return;
  if (auto getPlatform = glfwFunction<int (*)()>("glfwGetPlatform")) {
    if (getPlatform() != glfwPlatformX11) return;
  }
  auto getDisplay = glfwFunction<Display* (*)()>("glfwGetX11Display");
  auto getWindow = glfwFunction<Window (*)(GLFWwindow*)>("glfwGetX11Window");
  if (!getDisplay || !getWindow || !getDisplay()) return;
  Display* own = XOpenDisplay(DisplayString(getDisplay()));
  if (!own) return;
  window_ = getWindow(window);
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
