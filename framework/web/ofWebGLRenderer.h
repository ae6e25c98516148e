#pragma once

#include "ofBaseRenderer.h"
#include "ofRectangleBatch.h"

// The WebGL 1 (OpenGL ES 2) renderer of the page: two small shaders in
// place of the fixed-function pipeline, and the batching, blending and
// pixel coordinates of ofGLRenderer, so that the same squares give the same
// pixels. Rectangles are collected in an ofRectangleBatch and drawn with one
// call when it fills, before a clear or a change of view, and at the end of
// the frame. While the context is lost nothing reaches GL.
class ofWebGLRenderer : public ofBaseRenderer {
 public:
  // Compiles the shaders and makes the vertex buffer; false, with the
  // reason in the log, where the context refuses.
  bool createProgram();

  // The browser has announced that it took the context away: drawing stops
  // at once and the GL objects are released (the lost context ignores the
  // calls), so that nothing is drawn with them once it is back, whenever
  // the next frame comes.
  void contextLost();
  // The context is back and empty: makes the program and the buffer again
  // and sets the GL state; drawing resumes where that succeeds.
  bool contextRestored();
  bool lost() const { return lost_; }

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
  // The GL state the framework's drawing needs: blending, the program and
  // the vertex layout.
  void applyState();

  ofRectangleBatch batch_;
  float color_[4] = {1, 1, 1, 1};
  unsigned int program_ = 0;
  unsigned int buffer_ = 0;
  int viewSizeLocation_ = -1;
  bool lost_ = false;
};
