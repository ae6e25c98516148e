#pragma once

#include "ofEvents.h"
#include "ofWindowInput.h"
#include "ofWindowSettings.h"

class ofBaseRenderer;

// What the frame loop needs of a window. A backend creates the window and
// its context and translates the window system's reports into calls of
// input(); the events, the pixel factor and the stored size live here.
class ofAppBaseWindow {
 public:
  ofAppBaseWindow() : input_(events_) {}
  virtual ~ofAppBaseWindow() = default;
  ofAppBaseWindow(const ofAppBaseWindow&) = delete;
  ofAppBaseWindow& operator=(const ofAppBaseWindow&) = delete;

  // Creates the window (hidden), its context and its renderer. On failure it
  // logs the reason and returns false.
  virtual bool setup(const ofGLWindowSettings& settings) = 0;
  virtual void makeCurrent() = 0;
  virtual void show() = 0;
  // Hides and destroys the window: nothing more is delivered from it.
  virtual void close() = 0;
  virtual void swapBuffers() = 0;
  // Delivers every report that arrived since the last poll, without waiting.
  virtual void pollEvents() = 0;
  // Whether a frame drawn now would be seen: false while the window is
  // minimised or unmapped, or while the compositor has not yet asked for the
  // next frame. The loop draws no frame for a window that wants none.
  virtual bool wantsFrame() { return true; }
  // Waits at most timeoutSeconds for a report of the window system, then
  // delivers every report that arrived, as pollEvents does.
  virtual void waitEvents(double timeoutSeconds) {
    (void)timeoutSeconds;
    pollEvents();
  }
  // The close flag, set by the window system's close request or by the loop's stop.
  virtual bool getWindowShouldClose() = 0;
  virtual void setWindowShouldClose() = 0;
  // Re-reads the stored size from the window system.
  virtual void refreshSize() = 0;
  // Turns the swap interval on (1) or off (0).
  virtual void setVerticalSync(bool on) = 0;
  virtual ofBaseRenderer* renderer() = 0;

  ofCoreEvents& events() { return events_; }
  ofWindowInput& input() { return input_; }

  // The drawing area in pixels: the stored size times the pixel factor,
  // within the drawing limit.
  int getWidth() const { return input_.width(); }
  int getHeight() const { return input_.height(); }
  int getPixelScale() const { return input_.pixelScale(); }

 private:
  ofCoreEvents events_;
  ofWindowInput input_;
};
