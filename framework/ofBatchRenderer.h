#pragma once

#include "ofBaseRenderer.h"
#include "ofRectangleBatch.h"

// The front half of the GL renderers, the same on the desktop and in the
// page: the current colour, clamped to 0..1 as fixed-function GL clamps a
// colour before blending; the rectangles collected in one batch, drawn with
// one call when it fills, at the end of the frame and, as the renderer asks,
// before a clear or a change of view, so that the pixels are those of
// drawing each rectangle at once in call order. The renderer draws the batch.
class ofBatchRenderer : public ofBaseRenderer {
 public:
  void startRender() override {}
  void finishRender() override { flush(); }
  void setColor(float r, float g, float b, float a) override;
  void drawRectangle(float x, float y, float w, float h) override;
  // Draws what is collected, if anything, and empties the batch.
  void flush() override;

 protected:
  // Draws the batch's vertices as triangles with one call.
  virtual void drawBatch(const ofRectangleBatch& batch) = 0;
  // The colour back to opaque white, nothing collected: the defaults.
  void resetDrawing();
  // Forgets what is collected without drawing it.
  void discardBatch() { batch_.clear(); }

 private:
  ofRectangleBatch batch_;
  float color_[4] = {1, 1, 1, 1};
};
