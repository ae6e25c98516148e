#pragma once

#include <vector>

class ofAppBaseWindow;

// The page tests' read of the drawing area's pixels (x, y, w, h from the
// top-left corner, rows top down): taken with glReadPixels at the end of the
// next frame, before the browser presents it, and handed to the page
// (ofWebPixelCapture.js). One read at a time, inside the drawing area; none
// while the graphics are lost, and a pending read is refused at the frame
// that is not drawn. The buffer is sized when a read is asked for, between
// frames: the frame itself allocates nothing. `lost` says whether the
// window's graphics are lost at the time.
class ofWebPixelCapture {
 public:
  explicit ofWebPixelCapture(ofAppBaseWindow& window) : window_(window) {}

  enum class Request { Refused = 0, Taken = 1, Lost = 2 };
  Request request(int x, int y, int width, int height, bool lost);

  // The frame is drawn and about to be presented: the pending read is taken,
  // or refused where the graphics were lost.
  void frameDrawn(bool lost);

 private:
  void take();

  ofAppBaseWindow& window_;
  bool pending_ = false;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  std::vector<unsigned char> pixels_;
};
