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

// GLFW probes for a Wayland compositor even where none is named, and
// libwayland then writes its own complaint to stderr. Without a Wayland
// display there is nothing to probe for, so X11 is chosen at once.
void ofGLFWDisplay::beforeInit() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
}

void ofGLFWDisplay::watch() {
  // Xlib's own reaction to a lost server is a message of its own and exit(1).
  XSetIOErrorHandler(&onXConnectionLost);
  lost = false;
}

// GLFW carries on without a compositor, or turns its loss into a close
// request. A display in error, or a socket the compositor hung up, is gone.
bool ofGLFWDisplay::connected() {
  if (lost) return false;
  wl_display* display = ofGLFWWaylandDisplay();
  if (!display) return true;
  bool gone = wl_display_get_error(display) != 0;
  if (!gone) {
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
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

bool ofGLFWDisplay::onWayland() { return glfwGetPlatform() == GLFW_PLATFORM_WAYLAND; }
