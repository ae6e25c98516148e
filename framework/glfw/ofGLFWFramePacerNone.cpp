#include "ofGLFWFramePacer.h"

// Window systems without frame requests (Windows): the swap interval paces.
bool ofGLFWFramePacer::attach(GLFWwindow*) { return false; }
void ofGLFWFramePacer::detach() {}
void ofGLFWFramePacer::setEnabled(bool on) { enabled_ = on; }
void ofGLFWFramePacer::beforeSwap() {}
bool ofGLFWFramePacer::wantsFrame() { return true; }
bool ofGLFWFramePacer::wait(double) { return false; }
void ofGLFWFramePacer::frameRequested(void*) {}
