#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ofGLFWDisplay.h"
#include "ofGLFWRuntimeLinux.h"
#include "ofGLFWVersion.h"
#include "ofLog.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

// Linux: X11 or Wayland under GLFW, and the watch on their connections.
namespace {
// The Wayland connection, when GLFW runs on Wayland: the display, its
// socket and libwayland's error query for it, looked up at run time.
struct WaylandConnection {
  void* display = nullptr;
  int fd = -1;
  int (*getError)(void*) = nullptr;
};
WaylandConnection wayland;

// The Wayland display GLFW is connected to, or null when it runs on X11.
void* waylandDisplay() {
  if (auto getPlatform = ofGLFWFunction<int (*)()>("glfwGetPlatform")) {
    if (getPlatform() != ofGLFWPlatformWayland) return nullptr;
  }
  auto getDisplay = ofGLFWFunction<void* (*)()>("glfwGetWaylandDisplay");
  return getDisplay ? getDisplay() : nullptr;
}

// libwayland's function `name`, from the copy GLFW has loaded.
template <class Function>
Function waylandFunction(const char* name) {
  void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  return client ? reinterpret_cast<Function>(dlsym(client, name)) : nullptr;
}

bool lost = false;

void sayLost() {
  ofLog(OF_LOG_ERROR, "ofAppGLFWWindow", "lost the connection to the display");
  std::fflush(stdout);
  std::fflush(stderr);
}

// Xlib ends the process when this handler returns (exit, whose handlers
// would talk to the dead connection again: the GL driver's, Xlib's own), so
// the run cannot be ended in order here: _exit with status 1 at once.
int onXConnectionLost(Display*) {
  sayLost();
  _exit(EXIT_FAILURE);
}
}  // namespace

// GLFW 3.4 probes for a Wayland compositor even where none is named, and
// libwayland then writes its own complaint to stderr. Without a Wayland
// display there is nothing to probe for, so X11 is chosen at once.
void ofGLFWDisplay::beforeInit() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && ofGLFWRuntimeIs34()) {
    glfwInitHint(ofGLFWPlatformHint, ofGLFWPlatformX11);
  }
}

void ofGLFWDisplay::watch() {
  // Xlib's own reaction to a lost server is a message of its own and exit(1).
  XSetIOErrorHandler(&onXConnectionLost);
  lost = false;
  wayland = {};
  wayland.display = waylandDisplay();
  if (!wayland.display) return;
  wayland.getError = waylandFunction<int (*)(void*)>("wl_display_get_error");
  if (auto getFd = waylandFunction<int (*)(void*)>("wl_display_get_fd")) {
    wayland.fd = getFd(wayland.display);
  }
}

// GLFW carries on without a compositor, or turns its loss into a close
// request. A display in error, or a socket the compositor hung up, is gone.
bool ofGLFWDisplay::connected() {
  if (lost) return false;
  bool gone = wayland.getError && wayland.getError(wayland.display) != 0;
  if (!gone && wayland.fd >= 0) {
    pollfd socket{wayland.fd, POLLIN, 0};
    gone = poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR));
  }
  if (gone) {
    lost = true;
    sayLost();
  }
  return !gone;
}

// _exit, not exit: the exit handlers of the GL driver and of the window
// system would talk to the dead connection again.
void ofGLFWDisplay::runEnded(int status) {
  if (lost) _exit(status);
}

bool ofGLFWDisplay::onWayland() { return wayland.display != nullptr; }
