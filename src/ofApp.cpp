/*
 * Places the squares at random in setup, moves them in update and paints them in draw; the arrays
 * in ofApp carry their state from one call to the next. The event handlers are empty, as update
 * and draw read the pointer from lastMouseX and lastMouseY.
 */
#include "ofApp.h"

void ofApp::setup() {
  ofBackground(0, 255);
  ofSetRectMode(OF_RECTMODE_CENTER);
  for (int i = 0; i < squareCount; ++i) {
    squareX[i] = ofRandomWidth();
    squareY[i] = ofRandomHeight();
    squareSize[i] = 50;
  }
}

void ofApp::update() {
  // The pointer's x at 0 (also before the first pointer report) halts the swarm.
  if (lastMouseX == 0) return;
  const float px = static_cast<float>(lastMouseX);
  const float py = static_cast<float>(lastMouseY);
  for (int i = 0; i < squareCount; ++i) {
    squareDist[i] = ofDist(squareX[i], squareY[i], px, py);
    // A square 200 pixels away moves 10 closer and gets side 100, from the distance before the
    // move. At 100 or less it jumps and keeps its last size.
    if (squareDist[i] > 100) {
      squareX[i] = squareX[i] + (px - squareX[i]) / 20;
      squareY[i] = squareY[i] + (py - squareY[i]) / 20;
      squareSize[i] = squareDist[i] / 2;
    } else {
      squareX[i] = ofRandomWidth();
      squareY[i] = ofRandomHeight();
    }
  }
}

void ofApp::draw() {
  // Not clamped to the range: halfway down, 384 of 768 gives 127.
  const int red = static_cast<int>(
      ofMap(static_cast<float>(lastMouseY), 0, static_cast<float>(ofGetHeight()), 0, 255, false));
  const int blue = static_cast<int>(
      ofMap(static_cast<float>(lastMouseX), 0, static_cast<float>(ofGetWidth()), 0, 255, false));
  ofSetColor(red, 255, blue, 10);
  for (int i = 0; i < squareCount; ++i) {
    ofDrawRectangle(squareX[i], squareY[i], squareSize[i], squareSize[i]);
  }
}

void ofApp::keyPressed(int) {}
void ofApp::keyReleased(int) {}
void ofApp::mouseMoved(int, int) {}
void ofApp::mouseDragged(int, int, int) {}
void ofApp::mousePressed(int, int, int) {}
void ofApp::mouseReleased(int, int, int) {}
void ofApp::mouseEntered(int, int) {}
void ofApp::mouseExited(int, int) {}
void ofApp::windowResized(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}
