/*
 * Rectangles gather in one batch, each added with the clamped current colour, until flush hands
 * them to drawBatch.
 */
#include "ofBatchRenderer.h"

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

void ofBatchRenderer::setColor(float r, float g, float b, float a) {
  color_[0] = clamp01(r);
  color_[1] = clamp01(g);
  color_[2] = clamp01(b);
  color_[3] = clamp01(a);
}

void ofBatchRenderer::drawRectangle(float x, float y, float w, float h) {
  // Drawing the full batch first makes room and keeps call order.
  if (batch_.full()) flush();
  batch_.add(getRectMode(), x, y, w, h, color_);
}

void ofBatchRenderer::flush() {
  if (batch_.empty()) return;
  drawBatch(batch_);
  // Without this the next flush would draw them again.
  batch_.clear();
}

void ofBatchRenderer::resetDrawing() {
  setColor(1, 1, 1, 1);
  batch_.clear();
}
