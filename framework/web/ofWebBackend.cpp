#include <emscripten.h>

#include "ofAppWebWindow.h"
#include "ofBackend.h"

// The browser: the canvas's window, one iteration per animation frame.
namespace {
struct LoopDriver {
  bool (*iterate)(void*);
  int (*finish)(void*);
  void* context;
};
LoopDriver driver;

// Under node (the unit tests) there are no animation frames.
EM_JS(int, hasAnimationFrames, (), { return typeof requestAnimationFrame == 'function' ? 1 : 0; });

// One animation frame. After the last iteration the loop is cancelled, the
// run finished and the runtime exited with the status, which the page's
// onExit shows; the last frame stays on the canvas.
void animationFrame(void*) {
  if (driver.iterate(driver.context)) return;
  emscripten_cancel_main_loop();
  const int status = driver.finish(driver.context);
  emscripten_force_exit(status);
}

// fps 0: requestAnimationFrame paces the loop, the browser's vertical-sync
// wait. The simulated infinite loop unwinds the caller's stack, so the
// driver does not return in a page.
int runOnAnimationFrames(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  if (!hasAnimationFrames()) return ofRunLoopInPlace(iterate, finish, context);
  driver = LoopDriver{iterate, finish, context};
  emscripten_set_main_loop_arg(&animationFrame, nullptr, 0, 1);
  return 0;
}

std::shared_ptr<ofAppBaseWindow> makeWebWindow() { return std::make_shared<ofAppWebWindow>(); }
}  // namespace

const ofBackend& ofGetBackend() {
  static const ofBackend backend{&makeWebWindow, &runOnAnimationFrames};
  return backend;
}
