#pragma once

#include "ofColor.h"
#include "ofConstants.h"

struct ofPoint2 {
  float x;
  float y;
};

// The four corners of a rectangle in drawing order: corner mode reads (x, y)
// as the top-left corner, every other mode as the centre.
inline void ofRectangleCorners(ofRectMode mode, float x, float y, float w, float h,
                               ofPoint2 corners[4]) {
  if (mode == OF_RECTMODE_CORNER) {
    corners[0] = {x, y};
    corners[1] = {x + w, y};
    corners[2] = {x + w, y + h};
    corners[3] = {x, y + h};
  } else {
    const float hw = w * 0.5f;
    const float hh = h * 0.5f;
    corners[0] = {x - hw, y - hh};
    corners[1] = {x + hw, y - hh};
    corners[2] = {x + hw, y + hh};
    corners[3] = {x - hw, y + hh};
  }
}

// What the framework needs of a renderer. The drawing state common to every
// renderer (background colour, rectangle mode) is kept here.
class ofBaseRenderer {
 public:
  // The background every renderer starts with, and the one reported where
  // there is no renderer.
  static constexpr ofColor defaultBackground{200, 200, 200, 255};

  virtual ~ofBaseRenderer() = default;

  // Sets the framework's drawing defaults; called once the context exists.
  virtual void setupGraphicDefaults() = 0;
  // Frame boundaries: startRender before the frame's first call,
  // finishRender before the buffers are swapped.
  virtual void startRender() = 0;
  virtual void finishRender() = 0;
  // Viewport over the whole drawing area, in pixels.
  virtual void viewport(int width, int height) = 0;
  // Pixel coordinates on z = 0: origin top-left, y down, one unit a pixel.
  virtual void setupScreen(int width, int height) = 0;
  // Makes (r, g, b, a), fractions, the clear colour and clears colour and depth.
  virtual void clear(float r, float g, float b, float a) = 0;
  // The colour of everything drawn after it, as fractions, unclamped.
  virtual void setColor(float r, float g, float b, float a) = 0;
  // One filled rectangle in the current colour and rectangle mode.
  virtual void drawRectangle(float x, float y, float w, float h) = 0;
  // Puts everything drawn so far into the framebuffer (before a read-back).
  virtual void flush() = 0;

  void setBackgroundColor(const ofColor& color) { background_ = color; }
  const ofColor& getBackgroundColor() const { return background_; }
  void setRectMode(ofRectMode mode) { rectMode_ = mode; }
  ofRectMode getRectMode() const { return rectMode_; }

  // Clears with the stored background colour.
  void clearToBackground() {
    clear(background_.r / 255.0f, background_.g / 255.0f, background_.b / 255.0f,
          background_.a / 255.0f);
  }

 private:
  ofColor background_ = defaultBackground;
  ofRectMode rectMode_ = OF_RECTMODE_CORNER;
};
