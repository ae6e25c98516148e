#pragma once

#include "ofAppBaseWindow.h"
#include "ofBaseRenderer.h"

// A renderer that accepts every call and draws nothing, so a benchmark of
// ofApp::draw measures the application and the framework's call path alone.
class NullRenderer : public ofBaseRenderer {
 public:
  void setupGraphicDefaults() override {}
  void startRender() override {}
  void finishRender() override {}
  void viewport(int, int) override {}
  void setupScreen(int, int) override {}
  void clear(float, float, float, float) override {}
  void setColor(float, float, float, float) override {}
  void drawRectangle(float, float, float, float) override {}
  void flush() override {}
};

// A window without a display: a fixed size, no reports of its own, and the
// null renderer. Input reaches the application through input() as from a
// real backend.
class NullWindow : public ofAppBaseWindow {
 public:
  bool setup(const ofGLWindowSettings& settings) override {
    width_ = settings.width;
    height_ = settings.height;
    refreshSize();
    return true;
  }
  void makeCurrent() override {}
  void show() override {}
  void close() override { shouldClose_ = true; }
  void swapBuffers() override {}
  void pollEvents() override {}
  bool getWindowShouldClose() override { return shouldClose_; }
  void setWindowShouldClose() override { shouldClose_ = true; }
  void refreshSize() override { input().setStoredSize(width_, height_); }
  void setVerticalSync(bool) override {}
  ofBaseRenderer* renderer() override { return &renderer_; }

 private:
  int width_ = 0;
  int height_ = 0;
  bool shouldClose_ = false;
  NullRenderer renderer_;
};
