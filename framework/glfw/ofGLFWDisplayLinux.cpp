#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofGLFWDisplay.h"
#include "ofGLFWDisplayProbe.h"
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

// How long a window system may take to answer a new connection. Over a slow
// remote link the answer takes a few round trips.
constexpr double answerSeconds = 5;

// In the probe's child: the connections GLFW makes, 0 once answered.
int connectX11() {
  Display* display = XOpenDisplay(nullptr);
  return display ? 0 : 1;
}

int connectWayland() {
  void* client = dlopen("libwayland-client.so.0", RTLD_NOW);
  if (!client) return 1;
  const auto connect =
      reinterpret_cast<void* (*)(const char*)>(dlsym(client, "wl_display_connect"));
  const auto roundtrip = reinterpret_cast<int (*)(void*)>(dlsym(client, "wl_display_roundtrip"));
  if (!connect || !roundtrip) return 1;
  void* display = connect(nullptr);
  return display && roundtrip(display) >= 0 ? 0 : 1;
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

// GLFW 3.4 probes for a Wayland compositor even where none is named, and
// libwayland then writes its own complaint to stderr. Without a Wayland
// display there is nothing to probe for, so X11 is chosen at once.
// GLFW 3.4 tries Wayland first and falls back to X11 when it cannot
// connect; Debian's GLFW 3.3 builds have one of the two.
bool ofGLFWDisplay::beforeInit() {
  const bool waylandNamed = !environment("WAYLAND_DISPLAY", "").empty();
  if (!waylandNamed && ofGLFWRuntimeIs34()) {
    glfwInitHint(ofGLFWPlatformHint, ofGLFWPlatformX11);
  }
  const bool x11 = ofGLFWFunction<void* (*)()>("glfwGetX11Display") != nullptr;
  const bool wayland = ofGLFWFunction<void* (*)()>("glfwGetWaylandDisplay") != nullptr &&
                       (!x11 || (waylandNamed && ofGLFWRuntimeIs34()));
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
void ofGLFWDisplay::check() {
  if (wayland.getError && wayland.getError(wayland.display) != 0) connectionLost();
  if (wayland.fd >= 0) {
    pollfd socket{wayland.fd, POLLIN, 0};
    if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR))) connectionLost();
  }
}

bool ofGLFWDisplay::onWayland() { return wayland.display != nullptr; }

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
