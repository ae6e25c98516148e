/*
 * Fixes a window's pixel factor at creation or at a framebuffer report after the show, and returns
 * any shrink for the backend to carry out.
 */
#include "ofPixelScale.h"

std::optional<ofPixelScale::Size> ofPixelScale::windowCreated(Size window, Size framebuffer,
                                                              bool windowed) {
  windowed_ = windowed;
  factor_ = 1;
  fixed_ = false;
  shown_ = false;
  if (window.width > 0 && framebuffer.width != window.width) return fix(window, framebuffer);
  return std::nullopt;
}

void ofPixelScale::windowShown() { shown_ = true; }

std::optional<ofPixelScale::Size> ofPixelScale::framebufferResized(Size window, Size framebuffer) {
  // A minimised window reports a zero size: it says nothing of the density.
  if (fixed_ || !shown_ || window.width <= 0 || framebuffer.width <= 0) return std::nullopt;
  return fix(window, framebuffer);
}

std::optional<ofPixelScale::Size> ofPixelScale::fix(Size window, Size framebuffer) {
  // Later framebuffer reports are ignored from here on; otherwise the shrunk window, 512 units for
  // 1024 pixels, would be halved again.
  fixed_ = true;
  const int k = framebuffer.width / window.width;
  // 2048 pixels over 1024 units give 2, shrinking 1024 x 768 to 512 x 384; 1536 pixels give 1 and
  // no shrink.
  factor_ = k > 1 ? k : 1;
  if (factor_ == 1 || !windowed_) return std::nullopt;
  return Size{window.width / factor_, window.height / factor_};
}
