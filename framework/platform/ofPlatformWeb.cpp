#include <emscripten.h>

#include <string>

#include "ofAppWebWindow.h"
#include "ofPlatform.h"

// The browser: the page is the process. There are no outside stop requests
// (the tab's own close ends everything), no process id and no display
// connection to watch; the frame loop runs one iteration per animation frame.
namespace {
struct LoopDriver {
  bool (*iterate)(void*);
  int (*finish)(void*);
  void* context;
};
LoopDriver driver;

// Under node (the unit tests) there are no animation frames.
EM_JS(int, hasAnimationFrames, (), { return typeof requestAnimationFrame == 'function' ? 1 : 0; });

// One animation frame. After the last iteration the loop is cancelled, the
// run finished and the runtime exited with the status, which the page's
// onExit shows; the last frame stays on the canvas.
void animationFrame(void*) {
  if (driver.iterate(driver.context)) return;
  emscripten_cancel_main_loop();
  const int status = driver.finish(driver.context);
  emscripten_force_exit(status);
}
}  // namespace

void ofPlatform::start() {}
// The page's console shows standard error, and the status line the failure.
void ofPlatform::errorLogged(const std::string&) {}
void ofPlatform::startFailed() {}

void ofPlatform::installStopHandlers() {}

int ofPlatform::takeStopRequest() { return 0; }

std::string ofPlatform::stopRequestName(int status) { return "Unknown: " + std::to_string(status); }

void ofPlatform::runEnded() {}

// A page has no process id: the seed takes a value of the browser's own
// random generator instead, so that two pages (or two loads) still differ.
unsigned int ofPlatform::processId() {
  return static_cast<unsigned int>(emscripten_random() * 4294967296.0);
}

const char* ofPlatform::programName() { return "swarm"; }

void ofPlatform::beforeWindowSystemInit() {}

void ofPlatform::watchDisplay() {}

void ofPlatform::checkDisplay() {}

bool ofPlatform::onWayland() { return false; }

// fps 0: requestAnimationFrame paces the loop, the browser's vertical-sync
// wait. The simulated infinite loop unwinds the caller's stack, so runLoop
// does not return in a page.
int ofPlatform::runLoop(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  if (!hasAnimationFrames()) {
    while (iterate(context)) {
    }
    return finish(context);
  }
  driver = LoopDriver{iterate, finish, context};
  emscripten_set_main_loop_arg(&animationFrame, nullptr, 0, 1);
  return 0;
}

std::shared_ptr<ofAppBaseWindow> ofPlatform::makeWindow() {
  return std::make_shared<ofAppWebWindow>();
}
