#include "ofDrawingLimit.h"

void ofDrawingLimit::set(Size pixels) {
  limit_ = {pixels.width > 0 ? pixels.width : 0, pixels.height > 0 ? pixels.height : 0};
  askedFrom_.reset();
}

ofDrawingLimit::Size ofDrawingLimit::inScreenUnits(int k) const {
  if (k < 1) k = 1;
  return {limit_.width / k, limit_.height / k};
}

std::optional<ofDrawingLimit::Size> ofDrawingLimit::shrink(Size window, int k) {
  const Size units = inScreenUnits(k);
  const bool wider = units.width > 0 && window.width > units.width;
  const bool taller = units.height > 0 && window.height > units.height;
  if (!wider && !taller) {
    askedFrom_.reset();
    return std::nullopt;
  }
  // A window system that keeps the window at this size is not asked again
  // and again: the frame is drawn at the limit meanwhile.
  if (askedFrom_ && askedFrom_->width == window.width && askedFrom_->height == window.height) {
    return std::nullopt;
  }
  askedFrom_ = window;
  return Size{wider ? units.width : window.width, taller ? units.height : window.height};
}
