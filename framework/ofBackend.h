#pragma once

#include <memory>

#include "ofLoopDriver.h"

class ofAppBaseWindow;

// The window backend of the platform the build is for, as the runner uses
// it: GLFW on the desktop, the page's canvas in the browser. Each backend's
// folder defines ofGetBackend once; the build links one of them.
struct ofBackend {
  // The backend's window, not yet set up.
  std::shared_ptr<ofAppBaseWindow> (*makeWindow)();
  // Drives the frame loop. In the browser the run outlives the call: the
  // driver does not return to its caller, and finish runs after the last
  // frame.
  ofLoopDriver runLoop;
};

const ofBackend& ofGetBackend();
