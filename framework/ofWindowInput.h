#pragma once

#include "ofDrawingLimit.h"
#include "ofEvents.h"
#include "ofPixelScale.h"
#include "ofStopCause.h"

// Turns a window system's raw reports into the window's framework events.
// Every window backend feeds its reports here, so the conversions are one
// rule for all backends: positions in screen units are scaled by the pixel
// factor k and truncated toward zero, never clipped; presses, releases,
// entering, leaving and scrolling carry the last pointer position; motion
// with a button held is a drag.
class ofWindowInput {
 public:
  explicit ofWindowInput(ofCoreEvents& events) : events_(events) {}

  // The pixel factor k and its rule; the backend reports sizes to it.
  ofPixelScale& scale() { return scale_; }
  int pixelScale() const { return scale_.factor(); }
  // The largest drawing area the graphics can draw; the backend sets it.
  ofDrawingLimit& limit() { return limit_; }

  // The window's size in screen units, as last read or reported. While the
  // window is minimised a zero size is no size: the stored one stays.
  void setStoredSize(int width, int height);
  int storedWidth() const { return storedWidth_; }
  int storedHeight() const { return storedHeight_; }
  // The drawing area's size in pixels: the stored size times k, within the
  // drawing limit.
  int width() const { return limit_.width(storedWidth_ * scale_.factor()); }
  int height() const { return limit_.height(storedHeight_ * scale_.factor()); }

  // The pointer moved to (x, y), screen units from the drawing area's
  // top-left corner, y down.
  void cursorMoved(double x, double y);
  // A button, in the framework's numbering, went down or up.
  void mouseButton(int button, bool pressed);
  void cursorEntered(bool entered);
  void scrolled(double scrollX, double scrollY);
  // A key in the framework's numbering; repeats arrive as presses.
  void key(int key, int keycode, int scancode, bool pressed, bool repeat);
  // The window system reports a new size in screen units; while the window
  // is minimised a zero size is not one, and no resize is sent.
  void resized(int width, int height);
  // The window was minimised (iconified) or restored. Some window systems
  // (GLFW on Windows) report a minimised window as 0 x 0; the drawing area
  // keeps the size it had, so that nothing drawn meanwhile collapses into
  // its corner. A real resize, even to 1 x 1, is still a new size.
  void iconified(bool iconified) { iconified_ = iconified; }
  // Whether the window is minimised, as last reported.
  bool isIconified() const { return iconified_; }
  // Files dropped at the last pointer position.
  void filesDropped(int count, const char** paths);
  // The window system asks to close the window (its close button, a quit):
  // the run stops with status 0 and the window closes.
  void closeRequested() { stop(0, ofStopCause::CloseRequest); }
  // The backend cannot go on (its graphics or its display are gone): the
  // run stops with the status.
  void backendFailed(int status) { stop(status, ofStopCause::Failure); }

  // Where the window's stops go: the one stop call of the frame loop that
  // holds the window, set while it does (null: nowhere).
  using StopCall = void (*)(void* loop, int status, ofStopCause cause);
  void sendStopsTo(StopCall call, void* loop) {
    stopCall_ = call;
    stopLoop_ = loop;
  }

  int lastX() const { return lastX_; }
  int lastY() const { return lastY_; }
  bool buttonHeld() const { return buttonHeld_; }

 private:
  bool minimisedSize(int width, int height) const {
    return iconified_ && (width <= 0 || height <= 0);
  }
  void stop(int status, ofStopCause cause) {
    if (stopCall_) stopCall_(stopLoop_, status, cause);
  }
  void sendMouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type, int button,
                 float scrollX = 0, float scrollY = 0);

  ofCoreEvents& events_;
  ofPixelScale scale_;
  ofDrawingLimit limit_;
  int storedWidth_ = 0;
  int storedHeight_ = 0;
  int lastX_ = 0;
  int lastY_ = 0;
  bool buttonHeld_ = false;
  int lastButton_ = 0;
  bool iconified_ = false;
  StopCall stopCall_ = nullptr;
  void* stopLoop_ = nullptr;
};
