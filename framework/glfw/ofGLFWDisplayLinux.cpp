#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "ofGLFWDisplay.h"
#include "ofGLFWWayland.h"
#include "ofLog.h"
// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>

// Linux: X11 or Wayland under GLFW, and the watch on their connections.
namespace {
// Ends the run when the window system's connection is gone. _exit, not
// exit: the GL driver's and the window system's own exit handlers would
// talk to the dead connection again.
[[noreturn]] void connectionLost() {
  ofLog(OF_LOG_ERROR, "ofAppGLFWWindow", "lost the connection to the display");
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(EXIT_FAILURE);
}

int onXConnectionLost(Display*) { connectionLost(); }
}  // namespace

// GLFW probes for a Wayland compositor even where none is named, and
// libwayland then writes its own complaint to stderr. Without a Wayland
// display there is nothing to probe for, so X11 is chosen at once.
void ofGLFWDisplay::beforeInit() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
}

// Xlib's own reaction to a lost server is a message of its own and exit(1).
void ofGLFWDisplay::watch() { XSetIOErrorHandler(&onXConnectionLost); }

// GLFW carries on without a compositor, or turns its loss into a close
// request. A display in error, or a socket the compositor hung up, is gone.
void ofGLFWDisplay::check() {
  wl_display* display = ofGLFWWaylandDisplay();
  if (!display) return;
  if (wl_display_get_error(display) != 0) connectionLost();
  pollfd socket{wl_display_get_fd(display), POLLIN, 0};
  if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR))) connectionLost();
}

bool ofGLFWDisplay::onWayland() { return glfwGetPlatform() == GLFW_PLATFORM_WAYLAND; }
