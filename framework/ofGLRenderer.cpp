/*
 * Draws rectangles through OpenGL by queuing coloured vertices in client memory and sending them
 * in batches. Calls that alter the view or clear flush the queue first, so earlier rectangles are
 * drawn under the state they were issued in. setupGraphicDefaults must run before the first flush,
 * since it enables the arrays that flush draws from.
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
  setColor(1, 1, 1, 1);
  vertexCount_ = 0;
}

void ofGLRenderer::startRender() {}

void ofGLRenderer::finishRender() { flush(); }

void ofGLRenderer::viewport(int width, int height) {
  flush();
  glViewport(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
}

// Passing height as the bottom and 0 as the top makes y grow downward.
void ofGLRenderer::setupScreen(int width, int height) {
  flush();
  glMatrixMode(GL_PROJECTION);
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

// Needs no flush, because each queued vertex already holds its own copy of the colour.
void ofGLRenderer::setColor(float r, float g, float b, float a) {
  color_[0] = r;
  color_[1] = g;
  color_[2] = b;
  color_[3] = a;
  glColor4f(r, g, b, a);
}

void ofGLRenderer::drawRectangle(float x, float y, float w, float h) {
  // The queue holds 1024 * 6 = 6144 vertices: at 6138 one more rectangle fits, at 6144 the queue
  // is sent first.
  if (vertexCount_ + verticesPerRectangle > maxRectangles * verticesPerRectangle) flush();
  ofPoint2 c[4];
  ofRectangleCorners(getRectMode(), x, y, w, h, c);
  // The fan (0, 1, 2, 3) as its two triangles (0, 1, 2) and (0, 2, 3).
  const int order[verticesPerRectangle] = {0, 1, 2, 0, 2, 3};
  for (int corner : order) {
    vertices_[vertexCount_++] = {c[corner].x, c[corner].y, color_[0],
                                 color_[1],   color_[2],   color_[3]};
  }
}

void ofGLRenderer::flush() {
  if (vertexCount_ == 0) return;
  glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices_[0].x);
  glColorPointer(4, GL_FLOAT, sizeof(Vertex), &vertices_[0].r);
  glDrawArrays(GL_TRIANGLES, 0, vertexCount_);
  vertexCount_ = 0;
}
