#include "ofAppGLFWWindow.h"
#include "ofBackend.h"
#include "ofGLFWDisplay.h"

// The desktop (Linux, Windows): the GLFW window, its iterations one after
// another on the main thread, vertical sync in the swap pacing them.
namespace {
std::shared_ptr<ofAppBaseWindow> makeGLFWWindow() { return std::make_shared<ofAppGLFWWindow>(); }

// After the run the window system has its say on how the process ends.
int runInPlace(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  const int status = ofRunLoopInPlace(iterate, finish, context);
  ofGLFWDisplay::runEnded(status);
  return status;
}
}  // namespace

const ofBackend& ofGetBackend() {
  static const ofBackend backend{&makeGLFWWindow, &runInPlace};
  return backend;
}
