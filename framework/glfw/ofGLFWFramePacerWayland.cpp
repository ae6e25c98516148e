#include <poll.h>

#include <cmath>
#include <cstdint>

#include "ofGLFWFramePacer.h"
#include "ofGLFWWayland.h"

// Linux: on Wayland, frames are paced by the surface's wl_surface.frame
// callbacks, which run on an event queue of the pacer's own so that GLFW's
// dispatch never sees them. On X11 the pacer does nothing.
namespace {
// The pacer's one queue, shared by every window on the display.
wl_event_queue* queue = nullptr;
int windows = 0;

wl_callback* asCallback(void* callback) { return static_cast<wl_callback*>(callback); }

void onFrame(void* pacer, wl_callback* callback, std::uint32_t) {
  static_cast<ofGLFWFramePacer*>(pacer)->frameRequested(callback);
}
const wl_callback_listener frameListener{&onFrame};
}  // namespace

bool ofGLFWFramePacer::attach(GLFWwindow* window) {
  detach();
  wl_display* display = ofGLFWWaylandDisplay();
  wl_surface* surface = display ? glfwGetWaylandWindow(window) : nullptr;
  if (!surface) return false;
  if (!queue) queue = wl_display_create_queue(display);
  if (!queue) return false;
  auto* wrapper = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
  if (!wrapper) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  surface_ = wrapper;
  ++windows;
  return true;
}

void ofGLFWFramePacer::detach() {
  if (!surface_) return;
  if (callback_) wl_callback_destroy(asCallback(callback_));
  callback_ = nullptr;
  wl_proxy_wrapper_destroy(surface_);
  surface_ = nullptr;
  if (--windows == 0) {
    wl_event_queue_destroy(queue);
    queue = nullptr;
  }
}

void ofGLFWFramePacer::setEnabled(bool on) {
  enabled_ = on;
  if (!on && callback_) {
    wl_callback_destroy(asCallback(callback_));
    callback_ = nullptr;
  }
}

void ofGLFWFramePacer::frameRequested(void* callback) {
  wl_callback_destroy(asCallback(callback));
  if (callback_ == callback) callback_ = nullptr;
}

// The request rides on the swap's commit of the surface.
void ofGLFWFramePacer::beforeSwap() {
  if (!surface_ || !enabled_ || callback_) return;
  wl_callback* callback = wl_surface_frame(static_cast<wl_surface*>(surface_));
  if (!callback) return;
  wl_callback_add_listener(callback, &frameListener, this);
  callback_ = callback;
}

// A poll after the swap has read what arrived; here the pacer's share of it
// is handled.
bool ofGLFWFramePacer::wantsFrame() {
  if (!callback_) return true;
  wl_display_dispatch_queue_pending(ofGLFWWaylandDisplay(), queue);
  return callback_ == nullptr;
}

bool ofGLFWFramePacer::wait(double timeoutSeconds) {
  if (!surface_) return false;
  wl_display* display = ofGLFWWaylandDisplay();
  if (wl_display_dispatch_queue_pending(display, queue) > 0 && !callback_) return true;
  while (wl_display_prepare_read_queue(display, queue) != 0) {
    wl_display_dispatch_queue_pending(display, queue);
  }
  // What GLFW or the pacer asked for must reach the compositor before the
  // wait, or its answer never comes.
  wl_display_flush(display);
  pollfd socket{wl_display_get_fd(display), POLLIN, 0};
  const int timeoutMs = static_cast<int>(std::ceil(timeoutSeconds * 1000));
  if (poll(&socket, 1, timeoutSeconds > 0 ? timeoutMs : 0) > 0 && (socket.revents & POLLIN)) {
    wl_display_read_events(display);
  } else {
    wl_display_cancel_read(display);
  }
  wl_display_dispatch_queue_pending(display, queue);
  return true;
}
