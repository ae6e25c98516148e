#pragma once

#include <vector>

#include "ofBaseRenderer.h"

// A renderer that records what it is asked to do, for checking drawing call
// by call without a GPU. Recording stops silently once `capacity` calls are
// held, so a long run allocates nothing after construction.
class RecordingRenderer : public ofBaseRenderer {
 public:
  enum class Op {
    SetupDefaults,
    StartRender,
    FinishRender,
    Viewport,
    SetupScreen,
    Clear,
    SetColor,
    DrawRectangle,
    Flush
  };
  struct Call {
    Op op;
    float a, b, c, d;  // the call's arguments in order
    ofRectMode mode;   // the rectangle mode in force at the call
  };

  explicit RecordingRenderer(std::size_t capacity = 1 << 16) { calls.reserve(capacity); }

  void setupGraphicDefaults() override { record(Op::SetupDefaults); }
  void startRender() override { record(Op::StartRender); }
  void finishRender() override { record(Op::FinishRender); }
  void viewport(int w, int h) override { record(Op::Viewport, w, h); }
  void setupScreen(int w, int h) override { record(Op::SetupScreen, w, h); }
  void clear(float r, float g, float b, float a) override { record(Op::Clear, r, g, b, a); }
  void setColor(float r, float g, float b, float a) override { record(Op::SetColor, r, g, b, a); }
  void drawRectangle(float x, float y, float w, float h) override {
    record(Op::DrawRectangle, x, y, w, h);
  }
  void flush() override { record(Op::Flush); }

  // The calls of one kind, in order.
  std::vector<Call> only(Op op) const;
  void reset() { calls.clear(); }

  std::vector<Call> calls;
  bool recording = true;

 private:
  void record(Op op, float a = 0, float b = 0, float c = 0, float d = 0) {
    if (recording && calls.size() < calls.capacity())
      calls.push_back({op, a, b, c, d, getRectMode()});
  }
};
