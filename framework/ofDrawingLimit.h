#pragma once

#include <optional>

#include "ofPixelScale.h"

// The largest drawing area the graphics can draw, in pixels, and the rule
// for a window larger than that. The backend tells the window system the
// limit in screen units, so that the window manager keeps the window within
// it. Where a window grows past it all the same, the frame is drawn at the
// limit (ofGetWidth, ofGetHeight, the viewport and the resize event agree on
// the limited size) and the window is asked back to the limit, once for each
// size it grows to. Within the limit nothing changes. Every desktop backend
// applies this one rule; until a limit is set there is none.
class ofDrawingLimit {
 public:
  using Size = ofPixelScale::Size;

  // The graphics' limit in pixels; a side of 0 or less is not limited.
  void set(Size pixels);
  // The limit in screen units at pixel factor k, what the window system is
  // told; a side of 0 is not limited.
  Size inScreenUnits(int k) const;
  // One side of a drawing area, `pixels` long, as the frame draws it.
  int width(int pixels) const { return within(pixels, limit_.width); }
  int height(int pixels) const { return within(pixels, limit_.height); }
  // The window measures `window` screen units at pixel factor k: the size to
  // ask the window system for when it is larger than the limit, unless the
  // window was asked back from this very size already.
  std::optional<Size> shrink(Size window, int k);

 private:
  static int within(int pixels, int limit) { return limit > 0 && pixels > limit ? limit : pixels; }

  Size limit_;
  std::optional<Size> askedFrom_;
};
