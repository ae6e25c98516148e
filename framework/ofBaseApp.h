#pragma once

#include "ofEvents.h"
#include "ofSoundBuffer.h"

// Receives recorded sound; each form forwards to the next, ending in an
// empty audioReceived.
class ofBaseSoundInput {
 public:
  virtual ~ofBaseSoundInput() = default;
  virtual void audioIn(ofSoundBuffer& buffer);
  virtual void audioIn(float* input, int bufferSize, int nChannels, int deviceID,
                       unsigned long long tickCount);
  virtual void audioIn(float* input, int bufferSize, int nChannels);
  virtual void audioReceived(float* input, int bufferSize, int nChannels);
};

// Produces sound to play; forwards like ofBaseSoundInput, ending in an
// empty audioRequested.
class ofBaseSoundOutput {
 public:
  virtual ~ofBaseSoundOutput() = default;
  virtual void audioOut(ofSoundBuffer& buffer);
  virtual void audioOut(float* output, int bufferSize, int nChannels, int deviceID,
                        unsigned long long tickCount);
  virtual void audioOut(float* output, int bufferSize, int nChannels);
  virtual void audioRequested(float* output, int bufferSize, int nChannels);
};

// The application base. The simple forms (plain values) are what an
// application overrides; the event forms (event records) are what the
// framework registers as listeners, and each calls its simple form. The
// pointer handlers record the position in lastMouseX/lastMouseY first.
class ofBaseApp : public ofBaseSoundInput, public ofBaseSoundOutput {
 public:
  ofBaseApp();
  virtual ~ofBaseApp();

  virtual void setup() {}
  virtual void update() {}
  virtual void draw() {}
  virtual void exit() {}

  virtual void windowResized(int w, int h) { (void)w, (void)h; }

  virtual void keyPressed(int key) { (void)key; }
  virtual void keyReleased(int key) { (void)key; }

  virtual void mouseMoved(int x, int y) { (void)x, (void)y; }
  virtual void mouseDragged(int x, int y, int button) { (void)x, (void)y, (void)button; }
  virtual void mousePressed(int x, int y, int button) { (void)x, (void)y, (void)button; }
  virtual void mouseReleased(int x, int y, int button) { (void)x, (void)y, (void)button; }
  virtual void mouseScrolled(int x, int y, float scrollX, float scrollY) {
    (void)x, (void)y, (void)scrollX, (void)scrollY;
  }
  virtual void mouseEntered(int x, int y) { (void)x, (void)y; }
  virtual void mouseExited(int x, int y) { (void)x, (void)y; }

  virtual void dragEvent(ofDragInfo dragInfo) { (void)dragInfo; }
  virtual void gotMessage(ofMessage msg) { (void)msg; }

  virtual void setup(ofEventArgs& args);
  virtual void update(ofEventArgs& args);
  virtual void draw(ofEventArgs& args);
  virtual void exit(ofEventArgs& args);

  virtual void windowResized(ofResizeEventArgs& resize);

  virtual void keyPressed(ofKeyEventArgs& key);
  virtual void keyReleased(ofKeyEventArgs& key);

  virtual void mouseMoved(ofMouseEventArgs& mouse);
  virtual void mouseDragged(ofMouseEventArgs& mouse);
  virtual void mousePressed(ofMouseEventArgs& mouse);
  virtual void mouseReleased(ofMouseEventArgs& mouse);
  virtual void mouseScrolled(ofMouseEventArgs& mouse);
  virtual void mouseEntered(ofMouseEventArgs& mouse);
  virtual void mouseExited(ofMouseEventArgs& mouse);

  virtual void dragged(ofDragInfo& drag);
  virtual void messageReceived(ofMessage& message);

  virtual void touchDown(int x, int y, int id) { (void)x, (void)y, (void)id; }
  virtual void touchMoved(int x, int y, int id) { (void)x, (void)y, (void)id; }
  virtual void touchUp(int x, int y, int id) { (void)x, (void)y, (void)id; }
  virtual void touchDoubleTap(int x, int y, int id) { (void)x, (void)y, (void)id; }
  virtual void touchCancelled(int x, int y, int id) { (void)x, (void)y, (void)id; }

  virtual void touchDown(ofTouchEventArgs& touch);
  virtual void touchMoved(ofTouchEventArgs& touch);
  virtual void touchUp(ofTouchEventArgs& touch);
  virtual void touchDoubleTap(ofTouchEventArgs& touch);
  virtual void touchCancelled(ofTouchEventArgs& touch);

  // The pointer position in pixels of the drawing area, as last recorded by
  // a move, drag, press or release; 0 until the first one. Not clipped.
  int lastMouseX;
  int lastMouseY;
};
