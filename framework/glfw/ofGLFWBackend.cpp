#include "ofAppGLFWWindow.h"
#include "ofBackend.h"

// The desktop (Linux, Windows): the GLFW window, its iterations one after
// another on the main thread, vertical sync in the swap pacing them.
namespace {
std::shared_ptr<ofAppBaseWindow> makeGLFWWindow() { return std::make_shared<ofAppGLFWWindow>(); }
}  // namespace

const ofBackend& ofGetBackend() {
  static const ofBackend backend{&makeGLFWWindow, &ofRunLoopInPlace};
  return backend;
}
