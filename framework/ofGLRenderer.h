#pragma once

#include "ofBaseRenderer.h"

// The fixed-function OpenGL 2.1 renderer. Rectangles are collected in a
// fixed buffer as triangle pairs (the two triangles of the corners' fan)
// and drawn with one call when the buffer fills, before a clear or a change
// of view, and at the end of the frame, so the pixels are those of drawing
// each rectangle at once in call order.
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
  struct Vertex {
    float x, y;
    float r, g, b, a;
  };
  static constexpr int maxRectangles = 1024;
  static constexpr int verticesPerRectangle = 6;

  Vertex vertices_[maxRectangles * verticesPerRectangle];
  int vertexCount_ = 0;
  float color_[4] = {1, 1, 1, 1};
};
