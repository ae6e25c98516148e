#pragma once

#include <memory>

#include "ScriptedWindow.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofMainLoop.h"

// The framework started on a scripted window, for driving the frame loop one
// iteration at a time: start() does what ofRunApp does before its loop.
struct Harness {
  explicit Harness(int width = 1024, int height = 768, int pixelScale = 1)
      : window(std::make_shared<ScriptedWindow>(width, height, pixelScale)) {
    ofGLWindowSettings settings;
    settings.width = width;
    settings.height = height;
    ofSetupWindow(window, settings);
    loop = ofGetMainLoop();
  }
  ~Harness() { ofExitCallback(); }

  void start(const std::shared_ptr<ofBaseApp>& app) {
    loop->run(app);
    window->makeCurrent();
    ofEventArgs args;
    window->events().setup.notify(args);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) loop->loopOnce();
  }

  std::shared_ptr<ScriptedWindow> window;
  std::shared_ptr<ofMainLoop> loop;
};
