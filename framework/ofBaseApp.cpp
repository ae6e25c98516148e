/*
 * Turns event records and sound buffers into the plain-value calls that an application overrides.
 * A record form unpacks its argument and calls the simple form virtually, so the most derived
 * override runs. The sound forms narrow step by step to a default that does nothing.
 */
#include "ofBaseApp.h"

void ofBaseSoundInput::audioIn(ofSoundBuffer& buffer) {
  audioIn(buffer.getBuffer().data(), static_cast<int>(buffer.getNumFrames()),
          static_cast<int>(buffer.getNumChannels()), buffer.getDeviceID(), buffer.getTickCount());
}

// The device ID and tick count end here. A class that needs them must override this form or the
// buffer form, and that override must call on if the shorter forms are still to run.
void ofBaseSoundInput::audioIn(float* input, int bufferSize, int nChannels, int,
                               unsigned long long) {
  audioIn(input, bufferSize, nChannels);
}

void ofBaseSoundInput::audioIn(float* input, int bufferSize, int nChannels) {
  audioReceived(input, bufferSize, nChannels);
}

void ofBaseSoundInput::audioReceived(float*, int, int) {}

void ofBaseSoundOutput::audioOut(ofSoundBuffer& buffer) {
  audioOut(buffer.getBuffer().data(), static_cast<int>(buffer.getNumFrames()),
           static_cast<int>(buffer.getNumChannels()), buffer.getDeviceID(), buffer.getTickCount());
}

void ofBaseSoundOutput::audioOut(float* output, int bufferSize, int nChannels, int,
                                 unsigned long long) {
  audioOut(output, bufferSize, nChannels);
}

void ofBaseSoundOutput::audioOut(float* output, int bufferSize, int nChannels) {
  audioRequested(output, bufferSize, nChannels);
}

// Writes nothing, so the output memory keeps what it held on entry unless an override fills it.
void ofBaseSoundOutput::audioRequested(float*, int, int) {}

ofBaseApp::ofBaseApp() : lastMouseX(0), lastMouseY(0) {}

ofBaseApp::~ofBaseApp() = default;

void ofBaseApp::setup(ofEventArgs&) { setup(); }
void ofBaseApp::update(ofEventArgs&) { update(); }
void ofBaseApp::draw(ofEventArgs&) { draw(); }
void ofBaseApp::exit(ofEventArgs&) { exit(); }

void ofBaseApp::windowResized(ofResizeEventArgs& resize) {
  windowResized(resize.width, resize.height);
}

// Only the key code goes on; a handler that must tell a repeat from a first press has to override
// the record form.
void ofBaseApp::keyPressed(ofKeyEventArgs& key) { keyPressed(key.key); }
void ofBaseApp::keyReleased(ofKeyEventArgs& key) { keyReleased(key.key); }

// The record carries exact integral floats; the casts truncate toward zero.
void ofBaseApp::mouseMoved(ofMouseEventArgs& mouse) {
  // Stored before the call, so a handler that reads lastMouseX or lastMouseY sees this event's
  // position, not the previous one.
  lastMouseX = static_cast<int>(mouse.x);
  lastMouseY = static_cast<int>(mouse.y);
  mouseMoved(lastMouseX, lastMouseY);
}

void ofBaseApp::mouseDragged(ofMouseEventArgs& mouse) {
  lastMouseX = static_cast<int>(mouse.x);
  lastMouseY = static_cast<int>(mouse.y);
  mouseDragged(lastMouseX, lastMouseY, mouse.button);
}

void ofBaseApp::mousePressed(ofMouseEventArgs& mouse) {
  lastMouseX = static_cast<int>(mouse.x);
  lastMouseY = static_cast<int>(mouse.y);
  mousePressed(lastMouseX, lastMouseY, mouse.button);
}

void ofBaseApp::mouseReleased(ofMouseEventArgs& mouse) {
  lastMouseX = static_cast<int>(mouse.x);
  lastMouseY = static_cast<int>(mouse.y);
  mouseReleased(lastMouseX, lastMouseY, mouse.button);
}

// Leaves lastMouseX and lastMouseY alone. The scroll amounts stay floats, so a step of 0.5 is not
// lost.
void ofBaseApp::mouseScrolled(ofMouseEventArgs& mouse) {
  mouseScrolled(static_cast<int>(mouse.x), static_cast<int>(mouse.y), mouse.scrollX, mouse.scrollY);
}

void ofBaseApp::mouseEntered(ofMouseEventArgs& mouse) {
  mouseEntered(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
}

void ofBaseApp::mouseExited(ofMouseEventArgs& mouse) {
  mouseExited(static_cast<int>(mouse.x), static_cast<int>(mouse.y));
}

// The simple form takes a copy, so its changes to the file list do not reach later listeners.
void ofBaseApp::dragged(ofDragInfo& drag) { dragEvent(drag); }
void ofBaseApp::messageReceived(ofMessage& message) { gotMessage(message); }

// The casts drop fractions toward zero: x = 10.9 arrives as 10. Touches do not change lastMouseX
// or lastMouseY.
void ofBaseApp::touchDown(ofTouchEventArgs& t) {
  touchDown(static_cast<int>(t.x), static_cast<int>(t.y), t.id);
}
void ofBaseApp::touchMoved(ofTouchEventArgs& t) {
  touchMoved(static_cast<int>(t.x), static_cast<int>(t.y), t.id);
}
void ofBaseApp::touchUp(ofTouchEventArgs& t) {
  touchUp(static_cast<int>(t.x), static_cast<int>(t.y), t.id);
}
void ofBaseApp::touchDoubleTap(ofTouchEventArgs& t) {
  touchDoubleTap(static_cast<int>(t.x), static_cast<int>(t.y), t.id);
}
void ofBaseApp::touchCancelled(ofTouchEventArgs& t) {
  touchCancelled(static_cast<int>(t.x), static_cast<int>(t.y), t.id);
}
