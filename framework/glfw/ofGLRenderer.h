#pragma once

#include "ofBaseRenderer.h"
#include "ofRectangleBatch.h"

// The fixed-function OpenGL 2.1 renderer. Rectangles are collected in an
// ofRectangleBatch and drawn with one call when it fills, before a clear or
// a change of view, and at the end of the frame, so the pixels are those of
// drawing each rectangle at once in call order.
class ofGLRenderer : public ofBaseRenderer {
 public:
  void setupGraphicDefaults() override;
  void startRender() override;
  void finishRender() override;
  void viewport(int width, int height) override;
  void setupScreen(int width, int height) override;
  void clear(float r, float g, float b, float a) override;
  void setColor(float r, float g, float b, float a) override;
  void drawRectangle(float x, float y, float w, float h) override;
  void flush() override;

 private:
  ofRectangleBatch batch_;
  float color_[4] = {1, 1, 1, 1};
};
