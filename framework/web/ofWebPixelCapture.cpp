/*
 * Reads a rectangle of a drawn frame for the page in two steps: request() checks and stores it and
 * sizes the buffer, then frameDrawn() takes or refuses it, with pending_ joining the two.
 */
#include "ofWebPixelCapture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

#include "ofAppBaseWindow.h"
#include "ofBaseRenderer.h"

// The page's side, in ofWebPixelCapture.js.
extern "C" {
void pageCaptureTaken(const unsigned char* pixels, int size, double frame);
void pageCaptureRefused();
}

ofWebPixelCapture::Request ofWebPixelCapture::request(int x, int y, int width, int height,
                                                      bool lost) {
  if (lost) return Request::Lost;
  // A pending read keeps its rectangle and buffer until frameDrawn() settles it.
  if (pending_ || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > window_.getWidth() ||
      y + height > window_.getHeight()) {
    return Request::Refused;
  }
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  pixels_.resize(static_cast<std::size_t>(width) * height * 4);
  pending_ = true;
  return Request::Taken;
}

void ofWebPixelCapture::frameDrawn(bool lost) {
  if (!pending_) return;
  pending_ = false;
  if (lost) {
    pageCaptureRefused();
    return;
  }
  take();
}

// glReadPixels counts rows from the bottom; the rows are turned top down.
void ofWebPixelCapture::take() {
  // Squares still batched must reach GL first, or the pixels would lack them.
  window_.renderer()->flush();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a window height of 768, y_ 10 and height_ 20, the read starts at GL row 738.
  glReadPixels(x_, window_.getHeight() - y_ - height_, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels_.data());
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  // With 5 rows, 0 swaps with 4 and 1 with 3; the middle row stays.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels_.begin() + top * row, pixels_.begin() + (top + 1) * row,
                     pixels_.begin() + bottom * row);
  }
  // The pointer is into pixels_, which a later request may reallocate.
  pageCaptureTaken(pixels_.data(), static_cast<int>(pixels_.size()),
                   static_cast<double>(window_.events().frameCount));
}
