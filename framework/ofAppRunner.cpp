#include "ofAppRunner.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ofAppBaseWindow.h"
#include "ofBackend.h"
#include "ofBaseApp.h"
#include "ofLog.h"
#include "ofMainLoop.h"
#include "ofMath.h"
#include "ofOs.h"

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
  ofOs::start();
  static bool exitRegistered = false;
  if (!exitRegistered) {
    std::atexit(&exitAtProcessEnd);
    exitRegistered = true;
  }
  ofOs::installStopHandlers();
  ofSeedRandom();
  s.started = std::chrono::steady_clock::now();
  std::error_code error;
  s.defaultDirectory = std::filesystem::current_path(error).string();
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
  // Start-up first: the standard streams are sound before the window
  // object exists.
  ofInit();
  if (!ofSetupWindow(ofGetBackend().makeWindow(), settings)) {
    // Without a window there is nothing to run: say so where it is seen,
    // stop in order (the exit handlers run the shutdown) and say so through
    // the status.
    ofOs::startFailed();
    std::exit(EXIT_FAILURE);
  }
}

int ofRunApp(ofBaseApp* app) { return ofRunApp(std::shared_ptr<ofBaseApp>(app)); }

namespace {
// What the loop driver needs across the frames of one run.
struct Run {
  std::shared_ptr<ofMainLoop> loop;
  std::shared_ptr<ofBaseApp> app;
};

bool runIteration(void* context) { return static_cast<Run*>(context)->loop->step(); }

// After the last iteration: the loop's exit step, the application object
// destroyed, the framework shut down.
int runFinished(void* context) {
  Run& run = *static_cast<Run*>(context);
  const int status = run.loop->finish();
  run.app.reset();
  ofExitCallback();
  run.loop.reset();
  ofOs::runEnded();
  return status;
}
}  // namespace

int ofRunApp(std::shared_ptr<ofBaseApp> app) {
  RunState& s = state();
  if (!s.loop || !app) return 1;
  // Static: in the browser the run outlives this call.
  static Run run;
  run = Run{s.loop, std::move(app)};
  run.loop->run(run.app);
  return ofGetBackend().runLoop(&runIteration, &runFinished, &run);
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

float ofRandomWidth() { return ofRandom(0.0f, static_cast<float>(ofGetWidth())); }

float ofRandomHeight() { return ofRandom(0.0f, static_cast<float>(ofGetHeight())); }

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
  if (auto loop = state().loop) loop->stop(status);
}
