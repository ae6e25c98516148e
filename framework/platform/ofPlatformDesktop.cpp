#include "ofAppGLFWWindow.h"
#include "ofPlatform.h"

// The desktop (Linux, Windows, macOS): the loop driver runs iterations one after
// another on the main thread, vertical sync in the swap pacing them; the
// window backend is GLFW.
int ofPlatform::runLoop(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  while (iterate(context)) {
  }
  return finish(context);
}

std::shared_ptr<ofAppBaseWindow> ofPlatform::makeWindow() {
  return std::make_shared<ofAppGLFWWindow>();
}
