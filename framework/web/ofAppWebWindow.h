#pragma once

#include <vector>

#include "ofAppBaseWindow.h"
#include "ofPixelScale.h"
#include "ofWebGLRenderer.h"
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
  ~ofAppWebWindow() override;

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

  // Test hook: reads the drawing area's pixels (x, y, w, h from the top-left
  // corner, rows top down) at the end of the next frame, before the browser
  // presents it. Refused while a read is pending or outside the drawing
  // area; none while the context is lost, and a pending read is refused at
  // the frame that is not drawn.
  enum class CaptureRequest { Refused = 0, Taken = 1, Lost = 2 };
  CaptureRequest requestCapture(int x, int y, int width, int height);

  // The browser has taken the WebGL context away and not yet given it back:
  // no frame is drawn, the loop and its input go on.
  bool graphicsLost() const;

  // The page's window from its setup to its end, else null: the page's
  // test hooks ask it.
  static ofAppWebWindow* page();

 private:
  void deliver(const ofWebReport& report);
  void restoreGraphics();
  void takeCapture();

  int context_ = 0;
  bool attached_ = false;
  bool shouldClose_ = false;
  ofPixelScale::Size device_;
  ofPixelScale::Size buffer_;
  ofWebReport report_;
  struct Capture {
    bool pending = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned char> pixels;
  } capture_;
  ofWebGLRenderer renderer_;
};
