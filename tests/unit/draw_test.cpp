/*
 * Checks what the swarm draws without a real window, by reading back the calls that a recording
 * renderer logged. Each test starts an ofApp through a Harness, resets the recorder so that
 * start-up calls don't count, then either calls draw() directly or runs whole frames. The direct
 * calls isolate the application's own output, while whole frames also show the clear and view
 * set-up around it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Harness.h"
#include "ofApp.h"
#include "ofGraphics.h"

namespace {
using Op = RecordingRenderer::Op;

struct DrawnColour {
  float r, g, b, a;
};

// Runs one draw of the swarm on a window of the given size with the
// pointer at (x, y) and returns the colour it set.
DrawnColour colourFor(int width, int height, int x, int y) {
  Harness harness(width, height);
  auto app = std::make_shared<ofApp>();
  harness.start(app);
  app->lastMouseX = x;
  app->lastMouseY = y;
  // Must come after start and right before draw, or calls logged earlier would be counted too.
  harness.window->recorder.reset();
  app->draw();
  const auto colours = harness.window->recorder.only(Op::SetColor);
  EXPECT_EQ(colours.size(), 1u);
  // The check above doesn't stop the function, so this keeps colours[0] from being read out of an
  // empty list.
  if (colours.empty()) return {};
  // The recorder's a to d are the call's arguments in order, so its a is red here, not alpha.
  return {colours[0].a, colours[0].b, colours[0].c, colours[0].d};
}
}  // namespace

TEST(SwarmDraw, SetsOneColourThenDrawsEverySquareInIndexOrder) {
  Harness harness;
  auto app = std::make_shared<ofApp>();
  harness.start(app);
  app->lastMouseX = 200;
  app->lastMouseY = 100;
  // A different size for each square makes a wrong index or order show.
  for (int i = 0; i < ofApp::squareCount; ++i) app->squareSize[i] = 50.0f + i;
  RecordingRenderer& r = harness.window->recorder;
  r.reset();
  app->draw();

  ASSERT_EQ(r.calls.size(), 1u + ofApp::squareCount);
  EXPECT_EQ(r.calls[0].op, Op::SetColor);
  for (int i = 0; i < ofApp::squareCount; ++i) {
    const auto& c = r.calls[1 + i];
    ASSERT_EQ(c.op, Op::DrawRectangle);
    ASSERT_EQ(c.a, app->squareX[i]);
    ASSERT_EQ(c.b, app->squareY[i]);
    ASSERT_EQ(c.c, app->squareSize[i]);
    ASSERT_EQ(c.d, app->squareSize[i]);
    ASSERT_EQ(c.mode, OF_RECTMODE_CENTER);
  }
}

// Red follows y over the height and blue x over the width, scaled to 255, cut toward zero and not
// clamped: at height 768, y = 384 gives 127.5, so 127; -3 gives 0, -4 gives -1 and 1000 gives 332.
// A side of 0 gives 0 for its channel.
TEST(SwarmDraw, ColourFollowsThePointer) {
  struct Case {
    int w, h, x, y;
    int red, blue;
  } cases[] = {
      {1024, 768, 0, 0, 0, 0},          {1024, 768, 512, 384, 127, 127},
      {1024, 768, 1023, 767, 254, 254}, {1024, 768, 0, -4, -1, 0},
      {1024, 768, 0, -3, 0, 0},         {1024, 768, 0, 1000, 332, 0},
      {1024, 768, 1024, 768, 255, 255}, {1024, 0, 300, 5000, 0, 74},
      {0, 768, 5000, 384, 127, 0},      {0, 0, 100000, -100000, 0, 0},
  };
  for (const Case& c : cases) {
    const DrawnColour got = colourFor(c.w, c.h, c.x, c.y);
    EXPECT_EQ(got.r, c.red / 255.0f) << c.x << ", " << c.y << " on " << c.w << " x " << c.h;
    EXPECT_EQ(got.g, 1.0f);
    EXPECT_EQ(got.b, c.blue / 255.0f) << c.x << ", " << c.y << " on " << c.w << " x " << c.h;
    EXPECT_EQ(got.a, 10 / 255.0f);
  }
}

TEST(SwarmDraw, EveryFrameIsClearedAndDrawnAlsoWhileTheSwarmIsFrozen) {
  Harness harness;
  auto app = std::make_shared<ofApp>();
  harness.start(app);
  RecordingRenderer& r = harness.window->recorder;
  r.reset();
  harness.frames(3);
  const auto clears = r.only(Op::Clear);
  ASSERT_EQ(clears.size(), 3u);
  for (const auto& c : clears) {  // opaque black, every channel
    EXPECT_EQ(c.a, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.c, 0.0f);
    EXPECT_EQ(c.d, 1.0f);
  }
  EXPECT_EQ(r.only(Op::SetColor).size(), 3u);
  EXPECT_EQ(r.only(Op::DrawRectangle).size(), 3u * ofApp::squareCount);
  // Each frame: viewport, clear to black, view, then the squares.
  ASSERT_GE(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].op, Op::StartRender);
  EXPECT_EQ(r.calls[1].op, Op::Viewport);
  EXPECT_EQ(r.calls[1].a, 1024);
  EXPECT_EQ(r.calls[1].b, 768);
  EXPECT_EQ(r.calls[2].op, Op::Clear);
  EXPECT_EQ(r.calls[3].op, Op::SetupScreen);
}

// Until the application sets one, the background is opaque grey 200.
TEST(DrawingDefaults, TheBackgroundIsOpaqueGrey200) {
  const ofColor grey{200, 200, 200, 255};
  Harness harness;
  EXPECT_EQ(harness.window->recorder.getBackgroundColor(), grey);
  EXPECT_EQ(ofGetBackgroundColor(), grey);
}
