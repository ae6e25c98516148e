#include <emscripten.h>

#include "ofAppWebWindow.h"

// The page's test hooks (see dist/web/index.html): what the page's window
// shows and where the pointer is, and a read of its pixels. Each takes the
// window that the page's side keeps from its setup to the end of the run.
extern "C" {
EMSCRIPTEN_KEEPALIVE int ofWebWidth(ofAppWebWindow* window) { return window->getWidth(); }
EMSCRIPTEN_KEEPALIVE int ofWebHeight(ofAppWebWindow* window) { return window->getHeight(); }
EMSCRIPTEN_KEEPALIVE double ofWebFrameNum(ofAppWebWindow* window) {
  return static_cast<double>(window->events().frameCount);
}
EMSCRIPTEN_KEEPALIVE int ofWebMouseX(ofAppWebWindow* window) { return window->input().lastX(); }
EMSCRIPTEN_KEEPALIVE int ofWebMouseY(ofAppWebWindow* window) { return window->input().lastY(); }
EMSCRIPTEN_KEEPALIVE int ofWebRequestCapture(ofAppWebWindow* window, int x, int y, int width,
                                             int height) {
  return static_cast<int>(window->capture().request(x, y, width, height, window->graphicsLost()));
}
EMSCRIPTEN_KEEPALIVE int ofWebGraphicsLost(ofAppWebWindow* window) {
  return window->graphicsLost();
}
}
