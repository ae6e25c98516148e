#pragma once

#include "ofBaseRenderer.h"

// Rectangles collected for one draw call, as the GL renderers batch them:
// each rectangle as the two triangles (0, 1, 2) and (0, 2, 3) of its
// corners' fan, every vertex with the colour the rectangle was drawn in, in
// a fixed buffer, so that drawing the batch gives the pixels of drawing
// each rectangle at once in call order and nothing is allocated per frame.
class ofRectangleBatch {
 public:
  struct Vertex {
    float x, y;
    float r, g, b, a;
  };
  static constexpr int maxRectangles = 1024;
  static constexpr int verticesPerRectangle = 6;
  static constexpr int maxVertices = maxRectangles * verticesPerRectangle;

  // No room for another rectangle: draw the batch and clear it first.
  bool full() const { return count_ + verticesPerRectangle > maxVertices; }
  bool empty() const { return count_ == 0; }
  // Appends one rectangle in `color` (r, g, b, a); the batch must not be full.
  void add(ofRectMode mode, float x, float y, float w, float h, const float color[4]) {
    ofPoint2 c[4];
    ofRectangleCorners(mode, x, y, w, h, c);
    const int order[verticesPerRectangle] = {0, 1, 2, 0, 2, 3};
    for (int corner : order) {
      vertices_[count_++] = {c[corner].x, c[corner].y, color[0], color[1], color[2], color[3]};
    }
  }
  const Vertex* vertices() const { return vertices_; }
  int count() const { return count_; }
  void clear() { count_ = 0; }

 private:
  Vertex vertices_[maxVertices];
  int count_ = 0;
};
