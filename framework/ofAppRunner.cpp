#include "ofAppRunner.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "ofAppBaseWindow.h"
#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"
#include "ofLog.h"
#include "ofMainLoop.h"
#include "ofMath.h"
#include "ofSignals.h"

namespace {
// Held for the whole process: the window object lives until the process
// ends, and nothing of the window system is torn down at exit.
struct RunState {
  bool initialised = false;
  std::shared_ptr<ofMainLoop> loop;
  std::shared_ptr<ofAppBaseWindow> window;
  std::chrono::steady_clock::time_point started;
  std::string defaultDirectory;
};

RunState& state() {
  static RunState* s = new RunState;
  return *s;
}

void exitAtProcessEnd() { ofExitCallback(); }
}  // namespace

void ofInit() {
  RunState& s = state();
  if (s.initialised) return;
  s.initialised = true;
  static bool exitRegistered = false;
  if (!exitRegistered) {
    std::atexit(&exitAtProcessEnd);
    exitRegistered = true;
  }
  ofInstallSignalHandlers();
  ofSeedRandom();
  s.started = std::chrono::steady_clock::now();
  char cwd[4096];
  s.defaultDirectory = getcwd(cwd, sizeof cwd) ? cwd : "";
}

bool ofSetupWindow(const std::shared_ptr<ofAppBaseWindow>& window,
                   const ofGLWindowSettings& settings) {
  ofInit();
  RunState& s = state();
  s.loop = std::make_shared<ofMainLoop>();
  s.window = window;
  s.loop->addWindow(window);
  return window->setup(settings);
}

void ofSetupOpenGL(int width, int height, ofWindowMode mode) {
  ofGLWindowSettings settings;
  settings.width = width;
  settings.height = height;
  settings.windowMode = mode;
  if (!ofSetupWindow(std::make_shared<ofAppGLFWWindow>(), settings)) {
    // Without a window there is nothing to run: stop in order (the exit
    // handlers run the shutdown) and say so through the status.
    std::exit(EXIT_FAILURE);
  }
}

int ofRunApp(ofBaseApp* app) { return ofRunApp(std::shared_ptr<ofBaseApp>(app)); }

int ofRunApp(std::shared_ptr<ofBaseApp> app) {
  RunState& s = state();
  std::shared_ptr<ofMainLoop> loop = s.loop;
  if (!loop || !app) return 1;
  loop->run(app);
  const int status = loop->loop();
  app.reset();
  ofExitCallback();
  return status;
}

void ofExitCallback() {
  RunState& s = state();
  if (!s.initialised) return;
  if (s.loop) s.loop->exit();
  // URL loading, sound, image decoding and fonts are never started here,
  // so there is nothing else to shut down.
  s.initialised = false;
}

std::shared_ptr<ofMainLoop> ofGetMainLoop() { return state().loop; }

ofAppBaseWindow* ofGetCurrentWindow() {
  const RunState& s = state();
  if (!s.loop) return nullptr;
  return s.loop->getCurrentWindow();
}

ofBaseRenderer* ofGetCurrentRenderer() {
  ofAppBaseWindow* window = ofGetCurrentWindow();
  return window ? window->renderer() : nullptr;
}

int ofGetWidth() {
  ofAppBaseWindow* window = ofGetCurrentWindow();
  return window ? window->getWidth() : 0;
}

int ofGetHeight() {
  ofAppBaseWindow* window = ofGetCurrentWindow();
  return window ? window->getHeight() : 0;
}

float ofGetElapsedTimef() {
  const auto elapsed = std::chrono::steady_clock::now() - state().started;
  return std::chrono::duration<float>(elapsed).count();
}

unsigned long long ofGetFrameNum() {
  ofAppBaseWindow* window = ofGetCurrentWindow();
  return window ? window->events().frameCount : 0;
}

std::string ofGetDefaultDirectory() { return state().defaultDirectory; }

void ofExit(int status) {
  if (auto loop = state().loop) loop->shouldClose(status);
}
