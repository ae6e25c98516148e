/*
 * Sets the state for flat, alpha-blended 2D drawing and draws batched rectangles as triangles;
 * changing the view or clearing calls flush first, so that rectangles still batched are drawn
 * before it.
 */
#include "ofGLRenderer.h"

#include <GL/glew.h>

void ofGLRenderer::setupGraphicDefaults() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LINE_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  resetDrawing();
}

void ofGLRenderer::viewport(int width, int height) {
  flush();
  // Negative sizes become 0, since glViewport rejects them with GL_INVALID_VALUE.
  glViewport(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
}

void ofGLRenderer::setupScreen(int width, int height) {
  flush();
  glMatrixMode(GL_PROJECTION);
  // glOrtho multiplies the current matrix, so without this reset successive projections would pile
  // up.
  glLoadIdentity();
  // An empty drawing area (minimised window) has no view to build.
  if (width > 0 && height > 0) glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void ofGLRenderer::clear(float r, float g, float b, float a) {
  flush();
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ofGLRenderer::drawBatch(const ofRectangleBatch& batch) {
  using Vertex = ofRectangleBatch::Vertex;
  // Needs a non-empty batch and the client arrays enabled in setupGraphicDefaults; the stride
  // steps over each vertex's interleaved colour.
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &batch.vertices()[0].x);
  glColorPointer(4, GL_FLOAT, sizeof(Vertex), &batch.vertices()[0].r);
  glDrawArrays(GL_TRIANGLES, 0, batch.count());
}
