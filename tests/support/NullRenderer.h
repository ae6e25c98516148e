#pragma once

#include "ScriptedWindow.h"
#include "ofBaseRenderer.h"

// A renderer that accepts every call and draws nothing, so that a benchmark
// of ofApp::draw measures the application and the framework's call path
// alone.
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

// The scripted window drawing into a NullRenderer of its own. Like a real
// backend's, renderer() gives a member's address, so that each drawing call
// costs what it costs there.
class ScriptedWindowDrawingNothing : public ScriptedWindow {
 public:
  ofBaseRenderer* renderer() override { return &nothing_; }

 private:
  NullRenderer nothing_;
};
