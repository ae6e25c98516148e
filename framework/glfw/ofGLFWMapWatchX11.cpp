#include "ofGLFWMapWatch.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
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
// (another workspace, or minimised) arrives here as an UnmapNotify. A window
// manager that leaves a hidden window mapped may still mark it hidden in
// its state (_NET_WM_STATE_HIDDEN), whose changes arrive as PropertyNotify.
namespace {
Display* display(void* connection) { return static_cast<Display*>(connection); }

// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_HIDDEN.
bool markedHidden(Display* own, Window window, Atom state, Atom hidden) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(own, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) != Success) {
    return false;
  }
  bool found = false;
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == hidden;
  }
  if (data) XFree(data);
  return found;
}
}  // namespace

void ofGLFWMapWatch::start(GLFWwindow* window) {
  stop();
  if (glfwGetPlatform() != GLFW_PLATFORM_X11) return;
  Display* own = XOpenDisplay(DisplayString(glfwGetX11Display()));
  if (!own) return;
  window_ = glfwGetX11Window(window);
  netWmState_ = XInternAtom(own, "_NET_WM_STATE", False);
  netWmStateHidden_ = XInternAtom(own, "_NET_WM_STATE_HIDDEN", False);
  XSelectInput(own, window_, StructureNotifyMask | PropertyChangeMask);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(own, window_, &attributes)) {
    mapped_ = attributes.map_state != IsUnmapped;
  }
  markedHidden_ = markedHidden(own, window_, netWmState_, netWmStateHidden_);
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
    if (event.type == PropertyNotify && event.xproperty.window == window_ &&
        event.xproperty.atom == netWmState_) {
      markedHidden_ = markedHidden(own, window_, netWmState_, netWmStateHidden_);
    }
  }
}

void ofGLFWMapWatch::stop() {
  if (connection_) XCloseDisplay(display(connection_));
  connection_ = nullptr;
  window_ = 0;
  mapped_ = true;
  markedHidden_ = false;
}
