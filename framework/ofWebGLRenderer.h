#pragma once

#include "ofBaseRenderer.h"

// The WebGL 1 (OpenGL ES 2) renderer of the page: two small shaders in
// place of the fixed-function pipeline, and the batching, blending and
// pixel coordinates of ofGLRenderer, so that the same squares give the same
// pixels. Rectangles are collected in a fixed buffer as triangle pairs and
// drawn with one call when the buffer fills, before a clear or a change of
// view, and at the end of the frame.
class ofWebGLRenderer : public ofBaseRenderer {
 public:
  // Compiles the shaders and makes the vertex buffer; false, with the
  // reason in the log, where the context refuses.
  bool createProgram();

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
  unsigned int program_ = 0;
  unsigned int buffer_ = 0;
  int viewSizeLocation_ = -1;
};
