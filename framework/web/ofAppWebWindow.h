#pragma once

#include "ofAppBaseWindow.h"
#include "ofPixelScale.h"
#include "ofWebGLRenderer.h"
#include "ofWebPixelCapture.h"
#include "ofWebReport.h"

// The window backend of the page: the canvas `#canvas` inside its frame (the
// frame carries the resize handle), a WebGL 1 context, and the page's
// pointer, keyboard and size reports. Screen units are device pixels (CSS
// pixels times devicePixelRatio), so k is 1 and the drawing buffer has one
// pixel per device pixel at every ratio, whole or not. Like the GLFW
// backend it only translates: the reports, queued by the page's listeners,
// are delivered to input() at the poll. Where the browser takes the context
// away, nothing is drawn until it gives it back; then the renderer makes its
// GL objects again.
class ofAppWebWindow : public ofAppBaseWindow {
 public:
  ofAppWebWindow() = default;
  ~ofAppWebWindow() override { close(); }

  bool setup(const ofGLWindowSettings& settings) override;
  void makeCurrent() override;
  void show() override;
  void close() override;
  void swapBuffers() override;
  void pollEvents() override;
  bool getWindowShouldClose() override { return shouldClose_; }
  void setWindowShouldClose() override;
  void refreshSize() override;
  // The animation frame is the vertical-sync wait: nothing to turn on or off.
  void setVerticalSync(bool) override {}
  ofBaseRenderer* renderer() override { return &renderer_; }

  // A KeyboardEvent's `key` to the framework's numbering (Escape is 27):
  // named keys by name, a printable ASCII character as itself.
  static int translateKey(const char* key);

  // The page tests' read of the drawing area, taken at the end of a frame.
  ofWebPixelCapture& capture() { return capture_; }

  // The browser has taken the WebGL context away and not yet given it back:
  // no frame is drawn, the loop and its input go on.
  bool graphicsLost() const;

 private:
  void deliver(const ofWebReport& report);
  void restoreGraphics();

  int context_ = 0;
  bool attached_ = false;
  bool shouldClose_ = false;
  ofPixelScale::Size device_;
  ofPixelScale::Size buffer_;
  ofWebReport report_;
  ofWebGLRenderer renderer_;
  ofWebPixelCapture capture_{*this};
};
