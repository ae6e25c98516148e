#include "ofGLFWDisplay.h"

// Windows: one window system, nothing to choose, and a connection that cannot
// be lost. The end of the session is an outside stop request, heard by the
// operating system's file.
bool ofGLFWDisplay::beforeInit() { return true; }
void ofGLFWDisplay::watch() {}
bool ofGLFWDisplay::connected() { return true; }
void ofGLFWDisplay::runEnded(int) {}
bool ofGLFWDisplay::onWayland() { return false; }
int ofGLFWDisplay::largestShownSide() { return 0; }
