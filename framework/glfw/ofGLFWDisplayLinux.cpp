#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofGLFWDisplay.h"
#include "ofGLFWDisplayProbe.h"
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

// How long a window system may take to answer a new connection. Over a slow
// remote link the answer takes a few round trips.
constexpr double answerSeconds = 5;

// In the probe's child: the connections GLFW makes, 0 once answered.
int connectX11() {
  Display* display = XOpenDisplay(nullptr);
  return display ? 0 : 1;
}

int connectWayland() {
  wl_display* display = wl_display_connect(nullptr);
  return display && wl_display_roundtrip(display) >= 0 ? 0 : 1;
}

// Asks one window system; false, with the line, when it cannot be used.
bool answers(int (*connect)(), const std::string& system, const std::string& what,
             ofGLFWDisplayProbe::Answer& answer) {
  answer = ofGLFWDisplayProbe::ask(connect, answerSeconds);
  using Answer = ofGLFWDisplayProbe::Answer;
  if (answer != Answer::Silent && answer != Answer::Stopped) return true;
  const std::string when = answer == Answer::Silent
                               ? "within " + std::to_string(static_cast<int>(answerSeconds)) + " s"
                               : "before the stop request";
  ofLog(OF_LOG_ERROR, "ofAppGLFWWindow", system + ": no answer from " + what + " " + when);
  return false;
}

std::string environment(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}
}  // namespace

// GLFW probes for a Wayland compositor even where none is named, and
// libwayland then writes its own complaint to stderr. Without a Wayland
// display there is nothing to probe for, so X11 is chosen at once.
// Where a Wayland display is named GLFW tries Wayland first and falls back
// to X11 when it cannot connect. Each window system it will try is asked
// first, as above, so that one that never answers cannot hold the start.
bool ofGLFWDisplay::beforeInit() {
  const bool waylandNamed = !environment("WAYLAND_DISPLAY", "").empty();
  if (!waylandNamed) glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
  const bool x11 = glfwPlatformSupported(GLFW_PLATFORM_X11);
  const bool wayland = waylandNamed && glfwPlatformSupported(GLFW_PLATFORM_WAYLAND);
  using Answer = ofGLFWDisplayProbe::Answer;
  Answer answer = Answer::Failed;
  if (wayland) {
    // A connection handed over by the parent cannot be asked twice.
    if (!environment("WAYLAND_SOCKET", "").empty()) return true;
    if (!answers(&connectWayland, "Wayland",
                 "the compositor " + environment("WAYLAND_DISPLAY", "wayland-0"), answer)) {
      return false;
    }
  }
  if (x11 && answer == Answer::Failed) {
    return answers(&connectX11, "X11", "the display " + environment("DISPLAY", ""), answer);
  }
  return true;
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

// Mesa's software rasteriser shows each frame on X11 as one image, its rows
// rounded up to 64 pixels of 4 bytes, and an image above 2^29 bytes comes
// out black (llvmpipe on Xvfb: 11584 x 11584 and 16384 x 8192 shown,
// 11585 x 11585 black). The largest square within that is 181 rows of
// 64-pixel tiles; GLX_MESA_query_renderer says whether the rasteriser is
// Mesa's software one.
int ofGLFWDisplay::largestShownSide() {
  constexpr int softwareSide = 181 * 64;
  constexpr int rendererAccelerated = 0x8186;  // GLX_RENDERER_ACCELERATED_MESA
  if (onWayland() || !glfwExtensionSupported("GLX_MESA_query_renderer")) return 0;
  const auto query = reinterpret_cast<int (*)(int, unsigned int*)>(
      glfwGetProcAddress("glXQueryCurrentRendererIntegerMESA"));
  unsigned int accelerated = 1;
  if (!query || !query(rendererAccelerated, &accelerated) || accelerated) return 0;
  return softwareSide;
}
