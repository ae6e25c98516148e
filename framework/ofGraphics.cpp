/*
 * Forwards background, rectangle mode, colour and rectangle calls to the current window's
 * renderer, looked up anew at each call so that nothing is kept here; where there is none, the
 * getters answer with a default.
 */
#include "ofGraphics.h"

#include "ofAppRunner.h"
#include "ofBaseRenderer.h"

void ofBackground(int brightness, int alpha) {
  ofBackground(brightness, brightness, brightness, alpha);
}

void ofBackground(int r, int g, int b, int a) {
  ofBaseRenderer* renderer = ofGetCurrentRenderer();
  if (!renderer) return;
  renderer->setBackgroundColor(ofColor::fromInts(r, g, b, a));
  renderer->clearToBackground();
}

ofColor ofGetBackgroundColor() {
  ofBaseRenderer* renderer = ofGetCurrentRenderer();
  return renderer ? renderer->getBackgroundColor() : ofBaseRenderer::defaultBackground;
}

void ofSetRectMode(ofRectMode mode) {
  if (ofBaseRenderer* renderer = ofGetCurrentRenderer()) renderer->setRectMode(mode);
}

ofRectMode ofGetRectMode() {
  ofBaseRenderer* renderer = ofGetCurrentRenderer();
  return renderer ? renderer->getRectMode() : OF_RECTMODE_CORNER;
}

void ofSetColor(int r, int g, int b, int a) {
  if (ofBaseRenderer* renderer = ofGetCurrentRenderer()) {
    // The float divisor keeps the fraction: 51 becomes 0.2, where an integer division would give 0
    // for everything from 0 to 254.
    renderer->setColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  }
}

void ofSetColor(int gray) { ofSetColor(gray, gray, gray, 255); }

void ofDrawRectangle(float x, float y, float w, float h) {
  if (ofBaseRenderer* renderer = ofGetCurrentRenderer()) renderer->drawRectangle(x, y, w, h);
}
