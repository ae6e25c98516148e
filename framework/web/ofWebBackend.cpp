#include <emscripten.h>

#include "ofAppWebWindow.h"
#include "ofBackend.h"

// The page's side, in ofWebBackend.js: whether there are animation frames
// (none under node, where the unit tests run), and `callback(arg)` at the
// next one.
extern "C" {
int pageHasAnimationFrames();
void pageRequestAnimationFrame(void (*callback)(void*), void* arg);
}

// The browser: the canvas's window, one iteration per animation frame.
namespace {
struct LoopDriver {
  bool (*iterate)(void*);
  int (*finish)(void*);
  void* context;
};
LoopDriver driver;

// One animation frame, then the next is asked for. After the last iteration
// the run is finished and the runtime exited with the status, which the
// page's onExit shows; the last frame stays on the canvas.
void animationFrame(void*) {
  if (driver.iterate(driver.context)) {
    pageRequestAnimationFrame(&animationFrame, nullptr);
    return;
  }
  emscripten_force_exit(driver.finish(driver.context));
}

// requestAnimationFrame paces the loop, the browser's vertical-sync wait.
// The caller's stack is unwound with the runtime kept alive, so the driver
// does not return in a page.
int runOnAnimationFrames(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  if (!pageHasAnimationFrames()) return ofRunLoopInPlace(iterate, finish, context);
  driver = LoopDriver{iterate, finish, context};
  pageRequestAnimationFrame(&animationFrame, nullptr);
  emscripten_exit_with_live_runtime();
  return 0;
}

std::shared_ptr<ofAppBaseWindow> makeWebWindow() { return std::make_shared<ofAppWebWindow>(); }
}  // namespace

const ofBackend& ofGetBackend() {
  static const ofBackend backend{&makeWebWindow, &runOnAnimationFrames};
  return backend;
}
