#pragma once

#include <string>

#include "ofConstants.h"

// How a window is created. The defaults are the framework's window: an
// OpenGL 2.1 compatibility context, 8-bit RGBA, 24-bit depth, no stencil,
// 4 samples, double-buffered, created hidden, decorated and resizable.
struct ofGLWindowSettings {
  int width = 1024;  // screen units
  int height = 768;
  ofWindowMode windowMode = OF_WINDOW;
  std::string title;
  int glVersionMajor = 2;
  int glVersionMinor = 1;
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 0;
  int numSamples = 4;
  bool stereo = false;
  bool doubleBuffering = true;
  bool visible = false;
  bool decorated = true;
  bool resizable = true;
  bool iconified = false;
  bool verticalSync = true;
};
