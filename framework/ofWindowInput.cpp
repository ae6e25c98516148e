/*
 * Converts a window backend's reports into event arguments and notifies the matching window event,
 * whose listeners run before the call returns. Pointer motion and buttons leave their last state
 * here, and the later mouse and file-drop events take their position from it. Sizes are stored in
 * screen units and scaled to pixels when read.
 */
#include "ofWindowInput.h"

#include <cmath>

namespace {
// Positions beyond this many pixels (never produced by a real window)
// saturate, so every position passes exactly through the float record.
constexpr double maxPixels = 16777216.0;  // 2^24

// Screen units times k, truncated toward zero.
int toPixels(double v, int k) {
  // NaN would pass both limits below, as its comparisons are false, and converting it to int is
  // undefined.
  if (std::isnan(v)) return 0;
  // Scaled before truncating, so k keeps its extra precision: 10.75 at k = 2 gives 21, not 20.
  // Likewise -0.5 at k = 1 gives 0.
  double scaled = std::trunc(v * k);
  if (scaled > maxPixels) scaled = maxPixels;
  if (scaled < -maxPixels) scaled = -maxPixels;
  return static_cast<int>(scaled);
}
}  // namespace

void ofWindowInput::setStoredSize(int width, int height) {
  if (minimisedSize(width, height)) return;
  storedWidth_ = width > 0 ? width : 0;
  storedHeight_ = height > 0 ? height : 0;
}

void ofWindowInput::sendMouse(ofEvent<ofMouseEventArgs>& event, ofMouseEventArgs::Type type,
                              int button, float scrollX, float scrollY) {
  ofMouseEventArgs args;
  args.type = type;
  args.x = static_cast<float>(lastX_);
  args.y = static_cast<float>(lastY_);
  args.button = button;
  args.scrollX = scrollX;
  args.scrollY = scrollY;
  event.notify(args);
}

void ofWindowInput::cursorMoved(double x, double y) {
  // Stored before the event is sent, which reads its position from these fields.
  lastX_ = toPixels(x, scale_.factor());
  lastY_ = toPixels(y, scale_.factor());
  if (buttonHeld_) {
    sendMouse(events_.mouseDragged, ofMouseEventArgs::Dragged, lastButton_);
  } else {
    sendMouse(events_.mouseMoved, ofMouseEventArgs::Moved, 0);
  }
}

void ofWindowInput::mouseButton(int button, bool pressed) {
  buttonHeld_ = pressed;
  lastButton_ = button;
  if (pressed) {
    sendMouse(events_.mousePressed, ofMouseEventArgs::Pressed, button);
  } else {
    sendMouse(events_.mouseReleased, ofMouseEventArgs::Released, button);
  }
}

void ofWindowInput::cursorEntered(bool entered) {
  if (entered) {
    sendMouse(events_.mouseEntered, ofMouseEventArgs::Entered, 0);
  } else {
    sendMouse(events_.mouseExited, ofMouseEventArgs::Exited, 0);
  }
}

void ofWindowInput::scrolled(double scrollX, double scrollY) {
  sendMouse(events_.mouseScrolled, ofMouseEventArgs::Scrolled, 0, static_cast<float>(scrollX),
            static_cast<float>(scrollY));
}

void ofWindowInput::key(int key, int keycode, int scancode, bool pressed, bool repeat) {
  ofKeyEventArgs args;
  args.type = pressed ? ofKeyEventArgs::Pressed : ofKeyEventArgs::Released;
  args.key = key;
  args.keycode = keycode;
  args.scancode = scancode;
  args.isRepeat = repeat;
  (pressed ? events_.keyPressed : events_.keyReleased).notify(args);
}

void ofWindowInput::resized(int width, int height) {
  if (minimisedSize(width, height)) return;
  setStoredSize(width, height);
  ofResizeEventArgs args;
  // Listeners get pixels, not the reported units: 400 x 300 at k = 2 arrives as 800 x 600 if the
  // drawing limit allows it.
  args.width = this->width();
  args.height = this->height();
  events_.windowResized.notify(args);
}

void ofWindowInput::filesDropped(int count, const char** paths) {
  ofDragInfo info;
  for (int i = 0; i < count; ++i) {
    // Null paths are skipped; the event is sent even if no file remains.
    if (paths[i]) info.files.emplace_back(paths[i]);
  }
  info.position.x = static_cast<float>(lastX_);
  info.position.y = static_cast<float>(lastY_);
  events_.fileDragEvent.notify(info);
}
