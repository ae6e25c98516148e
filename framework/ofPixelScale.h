#pragma once

#include <optional>

// The pixel factor k, framebuffer pixels per screen unit, and the shrink
// that keeps a window's drawing area at the size it was asked for in pixels.
// Every desktop window backend applies this one rule; it only tells the
// backend what to do, the backend resizes its own window. (The page counts
// its screen units in device pixels, so its k is 1 at every ratio.)
class ofPixelScale {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };

  // At creation. Where the framebuffer's width differs from the window's,
  // the density is known: k = framebuffer width / window width (integer
  // division) and is fixed now. Where they agree, k is 1 but stays open
  // until the first framebuffer report after the show, since some window
  // systems tell the density only once the window is on an output.
  // Returns the size in screen units to shrink a windowed window to when k
  // is not 1.
  std::optional<Size> windowCreated(Size window, Size framebuffer, bool windowed);
  // The window has been shown: the next framebuffer report fixes an open k.
  void windowShown();
  // A framebuffer report with the window's size at that moment. Fixes an
  // open k after the show, as at creation; returns the shrink, if any.
  std::optional<Size> framebufferResized(Size window, Size framebuffer);

  int factor() const { return factor_; }

 private:
  std::optional<Size> fix(Size window, Size framebuffer);

  int factor_ = 1;
  bool fixed_ = false;
  bool shown_ = false;
  bool windowed_ = true;
};
