#pragma once

#include "ofBatchRenderer.h"

// The fixed-function OpenGL 2.1 renderer: the batch drawn from client-side
// vertex and colour arrays.
class ofGLRenderer : public ofBatchRenderer {
 public:
  void setupGraphicDefaults() override;
  void viewport(int width, int height) override;
  void setupScreen(int width, int height) override;
  void clear(float r, float g, float b, float a) override;

 private:
  void drawBatch(const ofRectangleBatch& batch) override;
};
