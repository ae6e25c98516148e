#include "ofMainLoop.h"

#include <cstring>
#include <string>

#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofBaseRenderer.h"
#include "ofLog.h"
#include "ofSignals.h"

void ofRegisterAppListeners(ofCoreEvents& e, ofBaseApp* app) {
  const int p = OF_EVENT_ORDER_APP;
  e.setup.add(app, &ofBaseApp::setup, p);
  e.update.add(app, &ofBaseApp::update, p);
  e.draw.add(app, &ofBaseApp::draw, p);
  e.exit.add(app, &ofBaseApp::exit, p);
  e.keyPressed.add(app, &ofBaseApp::keyPressed, p);
  e.keyReleased.add(app, &ofBaseApp::keyReleased, p);
  e.mouseMoved.add(app, &ofBaseApp::mouseMoved, p);
  e.mouseDragged.add(app, &ofBaseApp::mouseDragged, p);
  e.mousePressed.add(app, &ofBaseApp::mousePressed, p);
  e.mouseReleased.add(app, &ofBaseApp::mouseReleased, p);
  e.mouseScrolled.add(app, &ofBaseApp::mouseScrolled, p);
  e.mouseEntered.add(app, &ofBaseApp::mouseEntered, p);
  e.mouseExited.add(app, &ofBaseApp::mouseExited, p);
  e.windowResized.add(app, &ofBaseApp::windowResized, p);
  e.messageEvent.add(app, &ofBaseApp::messageReceived, p);
  e.fileDragEvent.add(app, &ofBaseApp::dragged, p);
  e.touchDown.add(app, &ofBaseApp::touchDown, p);
  e.touchMoved.add(app, &ofBaseApp::touchMoved, p);
  e.touchUp.add(app, &ofBaseApp::touchUp, p);
  e.touchDoubleTap.add(app, &ofBaseApp::touchDoubleTap, p);
  e.touchCancelled.add(app, &ofBaseApp::touchCancelled, p);
}

void ofRemoveAppListeners(ofCoreEvents& e, ofBaseApp* app) {
  const int p = OF_EVENT_ORDER_APP;
  e.setup.remove(app, &ofBaseApp::setup, p);
  e.update.remove(app, &ofBaseApp::update, p);
  e.draw.remove(app, &ofBaseApp::draw, p);
  e.exit.remove(app, &ofBaseApp::exit, p);
  e.keyPressed.remove(app, &ofBaseApp::keyPressed, p);
  e.keyReleased.remove(app, &ofBaseApp::keyReleased, p);
  e.mouseMoved.remove(app, &ofBaseApp::mouseMoved, p);
  e.mouseDragged.remove(app, &ofBaseApp::mouseDragged, p);
  e.mousePressed.remove(app, &ofBaseApp::mousePressed, p);
  e.mouseReleased.remove(app, &ofBaseApp::mouseReleased, p);
  e.mouseScrolled.remove(app, &ofBaseApp::mouseScrolled, p);
  e.mouseEntered.remove(app, &ofBaseApp::mouseEntered, p);
  e.mouseExited.remove(app, &ofBaseApp::mouseExited, p);
  e.windowResized.remove(app, &ofBaseApp::windowResized, p);
  e.messageEvent.remove(app, &ofBaseApp::messageReceived, p);
  e.fileDragEvent.remove(app, &ofBaseApp::dragged, p);
  e.touchDown.remove(app, &ofBaseApp::touchDown, p);
  e.touchMoved.remove(app, &ofBaseApp::touchMoved, p);
  e.touchUp.remove(app, &ofBaseApp::touchUp, p);
  e.touchDoubleTap.remove(app, &ofBaseApp::touchDoubleTap, p);
  e.touchCancelled.remove(app, &ofBaseApp::touchCancelled, p);
}

ofMainLoop::ofMainLoop() { windows_.reserve(4); }

ofMainLoop::~ofMainLoop() = default;

void ofMainLoop::addWindow(const std::shared_ptr<ofAppBaseWindow>& window) {
  windows_.push_back(Entry{window, nullptr, false});
  current_ = window;
  if (!pollTarget_) pollTarget_ = window;
  window->events().keyPressed.add(this, &ofMainLoop::keyPressed, OF_EVENT_ORDER_AFTER_APP);
}

void ofMainLoop::run(const std::shared_ptr<ofBaseApp>& app) {
  if (windows_.empty()) return;
  Entry& entry = windows_.back();
  entry.app = app;
  ofRegisterAppListeners(entry.window->events(), app.get());
}

std::shared_ptr<ofBaseApp> ofMainLoop::getCurrentApp() const {
  for (const Entry& e : windows_) {
    if (e.window.get() == current_.get()) return e.app;
  }
  return nullptr;
}

bool ofMainLoop::keepRunning() {
  if (const int sig = ofTakePendingSignal()) {
    const char* name = strsignal(sig);
    ofLog(OF_LOG_VERBOSE, "ofSignalHandler",
          name ? std::string(name) : "Unknown: " + std::to_string(sig));
    if (!stopRequested_) shouldClose(sig);
  }
  return !stopRequested_ && !windows_.empty();
}

int ofMainLoop::loop() {
  while (keepRunning()) loopOnce();
  exit();
  return status_;
}

void ofMainLoop::loopOnce() {
  for (std::size_t i = 0; i < windows_.size();) {
    Entry& entry = windows_[i];
    if (entry.window->getWindowShouldClose()) {
      entry.window->close();
      if (entry.app) ofRemoveAppListeners(entry.window->events(), entry.app.get());
      if (current_ == entry.window) current_ = nullptr;
      windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    current_ = entry.window;
    entry.window->makeCurrent();
    ofEventArgs args;
    entry.window->events().update.notify(args);
    if (!entry.shown) {
      entry.window->show();
      entry.shown = true;
    }
    drawWindow(entry);
    ++i;
  }
  if (pollTarget_) pollTarget_->pollEvents();
}

void ofMainLoop::drawWindow(Entry& entry) {
  ofAppBaseWindow& window = *entry.window;
  ofBaseRenderer* renderer = window.renderer();
  window.refreshSize();
  if (renderer) {
    renderer->startRender();
    renderer->viewport(window.getWidth(), window.getHeight());
    renderer->clearToBackground();
    renderer->setupScreen(window.getWidth(), window.getHeight());
  }
  ofEventArgs args;
  window.events().draw.notify(args);
  ++window.events().frameCount;
  if (renderer) renderer->finishRender();
  window.swapBuffers();
}

void ofMainLoop::shouldClose(int status) {
  for (Entry& entry : windows_) {
    entry.window->setWindowShouldClose();
    entry.window->input().closeRequested();
  }
  stopRequested_ = true;
  status_ = status;
}

void ofMainLoop::exit() {
  for (Entry& entry : windows_) {
    if (entry.app) ofRemoveAppListeners(entry.window->events(), entry.app.get());
  }
  ofEventArgs args;
  exitEvent.notify(args);
  windows_.clear();
}

void ofMainLoop::keyPressed(ofKeyEventArgs& key) {
  if (key.key == OF_KEY_ESC && escapeQuitsLoop) shouldClose(0);
}
