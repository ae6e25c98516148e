#pragma once

#include "ofMain.h"

// 500 translucent squares that stream toward the pointer, grow with their
// distance to it and reappear at random once within 100 pixels of it.
class ofApp : public ofBaseApp {
 public:
  static constexpr int squareCount = 500;

  void setup() override;
  void update() override;
  void draw() override;

  void keyPressed(int key) override;
  void keyReleased(int key) override;
  void mouseMoved(int x, int y) override;
  void mouseDragged(int x, int y, int button) override;
  void mousePressed(int x, int y, int button) override;
  void mouseReleased(int x, int y, int button) override;
  void mouseEntered(int x, int y) override;
  void mouseExited(int x, int y) override;
  void windowResized(int w, int h) override;
  void dragEvent(ofDragInfo dragInfo) override;
  void gotMessage(ofMessage msg) override;

  // Square i: centre (squareX[i], squareY[i]), side squareSize[i], and its
  // distance to the pointer as measured by the last running update.
  float squareX[squareCount];
  float squareY[squareCount];
  float squareDist[squareCount];
  float squareSize[squareCount];
};
