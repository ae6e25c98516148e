#pragma once

#include "ofBatchRenderer.h"

// The WebGL 1 (OpenGL ES 2) renderer of the page: two small shaders in
// place of the fixed-function pipeline, and the batching, blending and
// pixel coordinates of ofGLRenderer, so that the same squares give the same
// pixels. While the context is lost nothing reaches GL.
class ofWebGLRenderer : public ofBatchRenderer {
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
  void viewport(int width, int height) override;
  void setupScreen(int width, int height) override;
  void clear(float r, float g, float b, float a) override;

 private:
  void drawBatch(const ofRectangleBatch& batch) override;
  // The GL state the framework's drawing needs: blending, the program and
  // the vertex layout.
  void applyState();

  unsigned int program_ = 0;
  unsigned int buffer_ = 0;
  int viewSizeLocation_ = -1;
  bool lost_ = false;
};
