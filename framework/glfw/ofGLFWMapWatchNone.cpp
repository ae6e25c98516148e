#include "ofGLFWMapWatch.h"

// Where GLFW reports every way the window leaves the screen (Windows: only
// minimising), there is nothing more to watch.
void ofGLFWMapWatch::start(GLFWwindow*) {}
void ofGLFWMapWatch::update() {}
void ofGLFWMapWatch::stop() {
  mapped_ = true;
  markedHidden_ = false;
}
