#include <emscripten.h>

#include "ofAppWebWindow.h"

// The page's test hooks (see dist/web/index.html): what the page's window
// shows and where the pointer is, and a read of its pixels.
namespace {
ofAppWebWindow* page() { return ofAppWebWindow::page(); }
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE int ofWebWidth() { return page() ? page()->getWidth() : 0; }
EMSCRIPTEN_KEEPALIVE int ofWebHeight() { return page() ? page()->getHeight() : 0; }
EMSCRIPTEN_KEEPALIVE double ofWebFrameNum() {
  return page() ? static_cast<double>(page()->events().frameCount) : 0;
}
EMSCRIPTEN_KEEPALIVE int ofWebMouseX() { return page() ? page()->input().lastX() : 0; }
EMSCRIPTEN_KEEPALIVE int ofWebMouseY() { return page() ? page()->input().lastY() : 0; }
EMSCRIPTEN_KEEPALIVE int ofWebRequestCapture(int x, int y, int width, int height) {
  return page() ? static_cast<int>(page()->requestCapture(x, y, width, height)) : 0;
}
EMSCRIPTEN_KEEPALIVE int ofWebGraphicsLost() { return page() && page()->graphicsLost(); }
}
