#include <dlfcn.h>
#include <poll.h>

#include <cmath>
#include <cstdint>

#include "ofGLFWDisplay.h"
#include "ofGLFWFramePacer.h"

// Linux: on Wayland, frames are paced by the surface's wl_surface.frame
// callbacks, which run on an event queue of the pacer's own so that GLFW's
// dispatch never sees them. libwayland and GLFW's Wayland handles are looked
// up at run time, so that one binary runs on GLFW's X11 build, its Wayland
// build and 3.4, which has both.
namespace {
struct wl_display;
struct wl_event_queue;
struct wl_proxy;
struct wl_interface;

// wl_surface's request that asks for a frame callback.
constexpr std::uint32_t surfaceFrameRequest = 3;

struct CallbackListener {
  void (*done)(void* data, wl_proxy* callback, std::uint32_t time);
};

// The libwayland functions the pacer uses, and its one queue, shared by
// every window on the display.
struct Wayland {
  wl_display* display = nullptr;
  int fd = -1;
  wl_event_queue* queue = nullptr;
  int windows = 0;
  const wl_interface* callbackInterface = nullptr;
  wl_event_queue* (*createQueue)(wl_display*) = nullptr;
  void (*destroyQueue)(wl_event_queue*) = nullptr;
  wl_proxy* (*createWrapper)(void*) = nullptr;
  void (*destroyWrapper)(void*) = nullptr;
  void (*setQueue)(wl_proxy*, wl_event_queue*) = nullptr;
  wl_proxy* (*marshalConstructor)(wl_proxy*, std::uint32_t, const wl_interface*, ...) = nullptr;
  int (*addListener)(wl_proxy*, void (**)(void), void*) = nullptr;
  void (*destroyProxy)(wl_proxy*) = nullptr;
  int (*prepareReadQueue)(wl_display*, wl_event_queue*) = nullptr;
  int (*dispatchQueuePending)(wl_display*, wl_event_queue*) = nullptr;
  int (*readEvents)(wl_display*) = nullptr;
  void (*cancelRead)(wl_display*) = nullptr;
  int (*flush)(wl_display*) = nullptr;
  int (*getFd)(wl_display*) = nullptr;
};
Wayland wayland;

template <class T>
bool lookUp(void* library, const char* name, T& into) {
  into = reinterpret_cast<T>(dlsym(library, name));
  return into != nullptr;
}

// libwayland from the copy GLFW has loaded, and GLFW's display; false
// where either is missing.
bool loadWayland() {
  if (wayland.display) return true;
  void* client = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  wl_display* (*getDisplay)() = nullptr;
  Wayland w;
  if (!client || !lookUp(RTLD_DEFAULT, "glfwGetWaylandDisplay", getDisplay) ||
      !lookUp(client, "wl_callback_interface", w.callbackInterface) ||
      !lookUp(client, "wl_display_create_queue", w.createQueue) ||
      !lookUp(client, "wl_event_queue_destroy", w.destroyQueue) ||
      !lookUp(client, "wl_proxy_create_wrapper", w.createWrapper) ||
      !lookUp(client, "wl_proxy_wrapper_destroy", w.destroyWrapper) ||
      !lookUp(client, "wl_proxy_set_queue", w.setQueue) ||
      !lookUp(client, "wl_proxy_marshal_constructor", w.marshalConstructor) ||
      !lookUp(client, "wl_proxy_add_listener", w.addListener) ||
      !lookUp(client, "wl_proxy_destroy", w.destroyProxy) ||
      !lookUp(client, "wl_display_prepare_read_queue", w.prepareReadQueue) ||
      !lookUp(client, "wl_display_dispatch_queue_pending", w.dispatchQueuePending) ||
      !lookUp(client, "wl_display_read_events", w.readEvents) ||
      !lookUp(client, "wl_display_cancel_read", w.cancelRead) ||
      !lookUp(client, "wl_display_flush", w.flush) ||
      !lookUp(client, "wl_display_get_fd", w.getFd)) {
    return false;
  }
  w.display = getDisplay();
  if (!w.display) return false;
  w.fd = w.getFd(w.display);
  wayland = w;
  return true;
}

// Not const: libwayland takes the listener as a mutable table.
CallbackListener frameListener{[](void* data, wl_proxy* callback, std::uint32_t) {
  static_cast<ofGLFWFramePacer*>(data)->frameRequested(callback);
}};
}  // namespace

bool ofGLFWFramePacer::attach(GLFWwindow* window) {
  detach();
  if (!ofGLFWDisplay::onWayland() || !loadWayland()) return false;
  void* (*getSurface)(GLFWwindow*) = nullptr;
  if (!lookUp(RTLD_DEFAULT, "glfwGetWaylandWindow", getSurface)) return false;
  void* surface = getSurface(window);
  if (!surface) return false;
  if (!wayland.queue) wayland.queue = wayland.createQueue(wayland.display);
  if (!wayland.queue) return false;
  wl_proxy* wrapper = wayland.createWrapper(surface);
  if (!wrapper) return false;
  wayland.setQueue(wrapper, wayland.queue);
  surface_ = wrapper;
  ++wayland.windows;
  return true;
}

void ofGLFWFramePacer::detach() {
  if (!surface_) return;
  if (callback_) wayland.destroyProxy(static_cast<wl_proxy*>(callback_));
  callback_ = nullptr;
  wayland.destroyWrapper(surface_);
  surface_ = nullptr;
  if (--wayland.windows == 0) {
    wayland.destroyQueue(wayland.queue);
    wayland.queue = nullptr;
  }
}

void ofGLFWFramePacer::setEnabled(bool on) {
  enabled_ = on;
  if (!on && callback_) {
    wayland.destroyProxy(static_cast<wl_proxy*>(callback_));
    callback_ = nullptr;
  }
}

void ofGLFWFramePacer::frameRequested(void* callback) {
  wayland.destroyProxy(static_cast<wl_proxy*>(callback));
  if (callback_ == callback) callback_ = nullptr;
}

// The request rides on the swap's commit of the surface.
void ofGLFWFramePacer::beforeSwap() {
  if (!surface_ || !enabled_ || callback_) return;
  wl_proxy* callback = wayland.marshalConstructor(
      static_cast<wl_proxy*>(surface_), surfaceFrameRequest, wayland.callbackInterface, nullptr);
  if (!callback) return;
  wayland.addListener(callback, reinterpret_cast<void (**)(void)>(&frameListener), this);
  callback_ = callback;
}

// A poll after the swap has read what arrived; here the pacer's share of it
// is handled.
bool ofGLFWFramePacer::wantsFrame() {
  if (!callback_) return true;
  wayland.dispatchQueuePending(wayland.display, wayland.queue);
  return callback_ == nullptr;
}

bool ofGLFWFramePacer::wait(double timeoutSeconds) {
  if (!surface_) return false;
  if (wayland.dispatchQueuePending(wayland.display, wayland.queue) > 0 && !callback_) return true;
  while (wayland.prepareReadQueue(wayland.display, wayland.queue) != 0) {
    wayland.dispatchQueuePending(wayland.display, wayland.queue);
  }
  // What GLFW or the pacer asked for must reach the compositor before the
  // wait, or its answer never comes.
  wayland.flush(wayland.display);
  pollfd socket{wayland.fd, POLLIN, 0};
  const int timeoutMs = static_cast<int>(std::ceil(timeoutSeconds * 1000));
  if (poll(&socket, 1, timeoutSeconds > 0 ? timeoutMs : 0) > 0 && (socket.revents & POLLIN)) {
    wayland.readEvents(wayland.display);
  } else {
    wayland.cancelRead(wayland.display);
  }
  wayland.dispatchQueuePending(wayland.display, wayland.queue);
  return true;
}
