/*
 * Runs the frame loop over a table of windows, each with at most one application whose member
 * functions listen to that window's events. A window is added first, then run() attaches the
 * application and sends setup. After that step() tests for a stop and performs one iteration, and
 * finish() detaches everything and gives the status. A stop sets flags and a status and sends the
 * exit events; the loop acts on it later, so the window being drawn still completes its frame.
 */
#include "ofMainLoop.h"

#include <string>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofBaseRenderer.h"
#include "ofLog.h"
#include "ofLoopDriver.h"
#include "ofOs.h"

namespace {
// While no window wants a frame the loop waits this long at most for the
// window system, so that an outside stop request is acted on within it.
constexpr double idleWaitSeconds = 0.1;

// Adds or removes one of the application's event forms at its priority.
struct AppListener {
  ofBaseApp* app;
  bool add;
  template <class Args>
  void operator()(ofEvent<Args>& event, void (ofBaseApp::*form)(Args&)) const {
    if (add) {
      event.add(app, form, OF_EVENT_ORDER_APP);
    } else {
      // The event finds the listener by object and member function; the priority is not compared.
      event.remove(app, form, OF_EVENT_ORDER_APP);
    }
  }
};

// Every window event with the event form of the application that hears it.
void forEachAppListener(ofCoreEvents& e, const AppListener& f) {
  f(e.setup, &ofBaseApp::setup);
  f(e.update, &ofBaseApp::update);
  f(e.draw, &ofBaseApp::draw);
  f(e.exit, &ofBaseApp::exit);
  f(e.keyPressed, &ofBaseApp::keyPressed);
  f(e.keyReleased, &ofBaseApp::keyReleased);
  f(e.mouseMoved, &ofBaseApp::mouseMoved);
  f(e.mouseDragged, &ofBaseApp::mouseDragged);
  f(e.mousePressed, &ofBaseApp::mousePressed);
  f(e.mouseReleased, &ofBaseApp::mouseReleased);
  f(e.mouseScrolled, &ofBaseApp::mouseScrolled);
  f(e.mouseEntered, &ofBaseApp::mouseEntered);
  f(e.mouseExited, &ofBaseApp::mouseExited);
  f(e.windowResized, &ofBaseApp::windowResized);
  f(e.messageEvent, &ofBaseApp::messageReceived);
  f(e.fileDragEvent, &ofBaseApp::dragged);
  f(e.touchDown, &ofBaseApp::touchDown);
  f(e.touchMoved, &ofBaseApp::touchMoved);
  f(e.touchUp, &ofBaseApp::touchUp);
  f(e.touchDoubleTap, &ofBaseApp::touchDoubleTap);
  f(e.touchCancelled, &ofBaseApp::touchCancelled);
}

void registerAppListeners(ofCoreEvents& events, ofBaseApp* app) {
  forEachAppListener(events, AppListener{app, true});
}

void removeAppListeners(ofCoreEvents& events, ofBaseApp* app) {
  forEachAppListener(events, AppListener{app, false});
}
}  // namespace

ofMainLoop::ofMainLoop() { windows_.reserve(4); }

ofMainLoop::~ofMainLoop() = default;

void ofMainLoop::addWindow(const std::shared_ptr<ofAppBaseWindow>& window) {
  windows_.push_back(Entry{window, nullptr, false});
  current_ = window;
  // The first window added stays the polled one even after closeWindow() takes it out of the
  // table; this pointer keeps the object alive.
  if (!pollTarget_) pollTarget_ = window;
  // The priority after the application's lets its own key handler hear Escape before the loop
  // stops.
  window->events().keyPressed.add(this, &ofMainLoop::keyPressed, OF_EVENT_ORDER_AFTER_APP);
  // The input holds a plain pointer to this loop, so closeWindow() and exit() must reset it before
  // the loop lets go of the window.
  window->input().sendStopsTo(
      [](void* loop, int status, ofStopCause cause) {
        static_cast<ofMainLoop*>(loop)->stop(status, cause);
      },
      this);
}

void ofMainLoop::run(const std::shared_ptr<ofBaseApp>& app) {
  if (windows_.empty()) return;
  // The application goes to the window added last.
  Entry& entry = windows_.back();
  entry.app = app;
  registerAppListeners(entry.window->events(), app.get());
  current_ = entry.window;
  entry.window->makeCurrent();
  ofEventArgs args;
  entry.window->events().setup.notify(args);
}

bool ofMainLoop::keepRunning() {
  if (const int sig = ofOs::takeStopRequest()) {
    ofLog(OF_LOG_VERBOSE, "ofSignalHandler", ofOs::stopRequestName(sig));
    stop(sig);
  }
  // A close request still passes, because the windows are closed by the iteration that follows;
  // the emptied table then ends the run.
  return !windows_.empty() && (stop_ == Stop::None || stop_ == Stop::ClosingWindows);
}

bool ofMainLoop::step() {
  if (!keepRunning()) return false;
  loopOnce();
  return true;
}

int ofMainLoop::finish() {
  exit();
  return status_;
}

int ofMainLoop::loop() {
  return ofRunLoopInPlace([](void* loop) { return static_cast<ofMainLoop*>(loop)->step(); },
                          [](void* loop) { return static_cast<ofMainLoop*>(loop)->finish(); },
                          this);
}

void ofMainLoop::loopOnce() {
  bool drew = false;
  for (std::size_t i = 0; i < windows_.size();) {
    Entry& entry = windows_[i];
    if (entry.window->getWindowShouldClose()) {
      // Closing erases the entry, so the index stays: with three windows, closing index 1 moves
      // the third one there, and it is handled next.
      closeWindow(i);
      continue;
    }
    // Nobody sees it: no update and no draw, so that the application rests.
    if (entry.shown && !entry.window->wantsFrame()) {
      ++i;
      continue;
    }
    current_ = entry.window;
    entry.window->makeCurrent();
    ofEventArgs args;
    entry.window->events().update.notify(args);
    // The first update runs before the window appears. An unshown window gets here without being
    // asked whether it wants a frame, or it might never be shown.
    if (!entry.shown) {
      entry.window->show();
      entry.shown = true;
    }
    drawWindow(entry);
    drew = true;
    ++i;
  }
  if (!pollTarget_) return;
  if (drew) {
    pollTarget_->pollEvents();
  } else {
    pollTarget_->waitEvents(idleWaitSeconds);
  }
}

void ofMainLoop::drawWindow(Entry& entry) {
  ofAppBaseWindow& window = *entry.window;
  ofBaseRenderer* renderer = window.renderer();
  // Read first, so that the viewport and the screen setup below use the size of this frame.
  window.refreshSize();
  if (renderer) {
    renderer->startRender();
    renderer->viewport(window.getWidth(), window.getHeight());
    renderer->clearToBackground();
    renderer->setupScreen(window.getWidth(), window.getHeight());
  }
  ofEventArgs args;
  window.events().draw.notify(args);
  // Raised after the listeners, so the first draw sees 0.
  ++window.events().frameCount;
  if (renderer) renderer->finishRender();
  window.swapBuffers();
}

void ofMainLoop::closeWindow(std::size_t index) {
  Entry& entry = windows_[index];
  entry.window->close();
  entry.window->input().sendStopsTo(nullptr, nullptr);
  if (entry.app) removeAppListeners(entry.window->events(), entry.app.get());
  if (current_ == entry.window) current_ = nullptr;
  // Comes last, since the entry reference used above is no longer valid after the erase.
  windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ofMainLoop::stop(int status, ofStopCause cause) {
  for (Entry& entry : windows_) {
    entry.window->setWindowShouldClose();
    if (!entry.exitSent) {
      // Set before the event is sent, so that an exit listener which itself calls stop() does not
      // receive the event again.
      entry.exitSent = true;
      ofEventArgs args;
      entry.window->events().exit.notify(args);
    }
  }
  if (stop_ == Stop::Failed) return;  // a failure's status stays
  if (cause == ofStopCause::CloseRequest) {
    // Closing the windows ends the run, unless something else stopped it.
    if (stop_ != Stop::None) return;
    stop_ = Stop::ClosingWindows;
  } else {
    // A request overrides an earlier close request: a close with status 0 followed by a request
    // with status 3 ends as Requested with 3. In the reverse order the close returns above and 3
    // stays.
    stop_ = cause == ofStopCause::Failure ? Stop::Failed : Stop::Requested;
  }
  status_ = status;
}

void ofMainLoop::exit() {
  // After a close request the table is normally empty by now; after a request or a failure the
  // entries are still here and are detached without closing their windows.
  for (Entry& entry : windows_) {
    entry.window->input().sendStopsTo(nullptr, nullptr);
    if (entry.app) removeAppListeners(entry.window->events(), entry.app.get());
  }
  ofEventArgs args;
  exitEvent.notify(args);
  windows_.clear();
}

void ofMainLoop::keyPressed(ofKeyEventArgs& key) {
  if (key.key == OF_KEY_ESC && escapeQuitsLoop) stop(0);
}
