#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "Harness.h"
#include "ofApp.h"
#include "ofGraphics.h"
#include "ofMath.h"

namespace {
constexpr int N = ofApp::squareCount;

// The swarm set up on a scripted 1024 x 768 window.
class Swarm : public testing::Test {
 protected:
  void SetUp() override {
    app = std::make_shared<ofApp>();  // value-initialised, as main creates it
    harness.start(app);
  }
  void pointAt(int x, int y) {
    app->lastMouseX = x;
    app->lastMouseY = y;
  }

  Harness harness;
  std::shared_ptr<ofApp> app;
};
}  // namespace

TEST(SwarmObject, StartsZeroFilledWithThePointerAtTheOrigin) {
  auto app = std::make_shared<ofApp>();
  EXPECT_EQ(app->lastMouseX, 0);
  EXPECT_EQ(app->lastMouseY, 0);
  for (int i = 0; i < N; ++i) {
    ASSERT_EQ(app->squareX[i], 0);
    ASSERT_EQ(app->squareY[i], 0);
    ASSERT_EQ(app->squareDist[i], 0);
    ASSERT_EQ(app->squareSize[i], 0);
  }
}

TEST(SwarmSetup, SeedsFromAlternatingDrawsWithBlackBackgroundAndCentreMode) {
  Harness harness;
  auto app = std::make_shared<ofApp>();
  ofSeedRandom(1234);
  int draws[2 * N + 1];
  for (int& d : draws) d = std::rand();
  ofSeedRandom(1234);
  harness.start(app);

  for (int i = 0; i < N; ++i) {
    ASSERT_EQ(app->squareX[i], ofRandomFromDraw(draws[2 * i], 0, 1024)) << i;
    ASSERT_EQ(app->squareY[i], ofRandomFromDraw(draws[2 * i + 1], 0, 768)) << i;
    ASSERT_EQ(app->squareSize[i], 50);
    ASSERT_EQ(app->squareDist[i], 0);
  }
  EXPECT_EQ(std::rand(), draws[2 * N]) << "setup takes exactly 1000 draws";

  RecordingRenderer& r = harness.window->recorder;
  EXPECT_EQ(r.getBackgroundColor(), (ofColor{0, 0, 0, 255}));
  EXPECT_EQ(r.getRectMode(), OF_RECTMODE_CENTER);
  // ofBackground clears at once with the new colour.
  const auto clears = r.only(RecordingRenderer::Op::Clear);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].a, 0);
  EXPECT_EQ(clears[0].b, 0);
  EXPECT_EQ(clears[0].c, 0);
  EXPECT_EQ(clears[0].d, 1);
}

TEST_F(Swarm, RunsOnlyWhileThePointerXIsNotZero) {
  struct Case {
    int x, y;
    bool runs;
  } cases[] = {{0, 0, false},  {0, 500, false}, {0, -20, false}, {1, 0, true},     {1, 300, true},
               {500, 0, true}, {-1, 0, true},   {-1, 300, true}, {-500, -20, true}};
  for (const Case& c : cases) {
    const auto x0 = std::make_unique<float[]>(N);
    std::copy(app->squareX, app->squareX + N, x0.get());
    const float size0 = app->squareSize[0];
    ofSeedRandom(99);
    const int firstDraw = std::rand();
    ofSeedRandom(99);

    pointAt(c.x, c.y);
    app->update();

    const bool moved =
        !std::equal(app->squareX, app->squareX + N, x0.get()) || app->squareSize[0] != size0;
    EXPECT_EQ(moved, c.runs) << c.x << ", " << c.y;
    if (!c.runs) {
      EXPECT_EQ(std::rand(), firstDraw) << "a frozen update draws nothing";
    }
  }
}

TEST_F(Swarm, TheHundredPixelBoundaryDecidesBetweenChaseAndRelocation) {
  pointAt(512, 384);
  // A chased square's place and side are literals; a relocated square lands
  // on the next two draws of the generator (squares in index order), never
  // where a chase would have put it.
  struct Case {
    float x, y;
    float dist;
    bool chased;
    float newX, newY, size;  // after the update; the place only when chased
  } cases[] = {
      {612, 384, 100, false, 0, 0, 50},  // exactly 100: relocated (a chase: 607, 384)
      {572, 464, 100, false, 0, 0, 50},  // exactly 100 on a slant (a chase: 569, 460)
      {512, 484, 100, false, 0, 0, 50},  // exactly 100 below (a chase: 512, 479)
      {512, 384, 0, false, 0, 0, 50},    // at the pointer
      {613, 384, 101, true, 607.950012f, 384, 50.5f},
      {512, 485, 101, true, 512, 479.950012f, 50.5f},
      {1212, 384, 700, true, 1177, 384, 350},  // the first running update sets the side at once
      {-188, 384, 700, true, -153, 384, 350},
  };
  const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
  for (int i = 0; i < n; ++i) {
    app->squareX[i] = cases[i].x;
    app->squareY[i] = cases[i].y;
  }
  ofSeedRandom(7);
  int draws[2 * n];
  for (int& d : draws) d = std::rand();
  ofSeedRandom(7);

  app->update();
  int next = 0;
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(app->squareDist[i], c.dist) << i;
    EXPECT_EQ(app->squareSize[i], c.size) << i;
    if (c.chased) {
      EXPECT_EQ(app->squareX[i], c.newX) << i;
      EXPECT_EQ(app->squareY[i], c.newY) << i;
    } else {
      EXPECT_EQ(app->squareX[i], ofRandomFromDraw(draws[next++], 0, 1024)) << i;
      EXPECT_EQ(app->squareY[i], ofRandomFromDraw(draws[next++], 0, 768)) << i;
    }
  }
}

TEST_F(Swarm, AChaseRoundsEachStepToSinglePrecision) {
  // Each expected value is the single-precision result of the steps as
  // written: difference, division by 20, sum; the distance as ofDist gives it.
  struct Case {
    int px, py;
    float x, y;
    float newX, newY, dist, size;
  } cases[] = {
      // x + (px - x) * 0.05f would give x = 0.450000018
      {9, 200, 0, 0, 0.449999988f, 10, 200.202393f, 100.101196f},
      // * 0.05f, or (19 * x + px) / 20: 25.2614994, 50.5170021
      {-68, 234, 30.17f, 40.86f, 25.2615013f, 50.5169983f, 216.657349f, 108.328674f},
      // squares and sum in double: distance 624.270508, side 312.135254
      {517, 381, 0.1f, 30.96f, 25.9450016f, 48.461998f, 624.270447f, 312.135223f},
  };
  for (const auto& c : cases) {
    pointAt(c.px, c.py);
    app->squareX[0] = c.x;
    app->squareY[0] = c.y;
    app->update();
    EXPECT_EQ(app->squareX[0], c.newX) << c.px << ", " << c.py;
    EXPECT_EQ(app->squareY[0], c.newY) << c.px << ", " << c.py;
    EXPECT_EQ(app->squareDist[0], c.dist) << c.px << ", " << c.py;
    EXPECT_EQ(app->squareSize[0], c.size) << c.px << ", " << c.py;
  }
}

TEST_F(Swarm, ASquareFiveHundredPixelsAwayIsChased32TimesThenRelocated) {
  pointAt(300, 300);
  app->squareX[0] = 800;
  app->squareY[0] = 300;
  float d = 500;
  for (int update = 1; update <= 32; ++update) {
    const float x = app->squareX[0];
    app->update();
    ASSERT_EQ(app->squareY[0], 300) << "stays on the segment to the pointer";
    ASSERT_LT(app->squareX[0], x);
    ASSERT_GT(app->squareX[0], 300);
    ASSERT_NEAR(app->squareX[0] - 300, 0.95f * d, 1e-3f) << update;
    ASSERT_NEAR(app->squareDist[0], d, 1e-3f) << "measured before the move";
    ASSERT_EQ(app->squareSize[0], app->squareDist[0] / 2);
    d = app->squareX[0] - 300;
  }
  // The 32nd chase, to the last rounding.
  EXPECT_EQ(app->squareX[0], 396.855713f);
  EXPECT_EQ(app->squareDist[0], 101.953369f);
  EXPECT_EQ(app->squareSize[0], 50.9766846f);
  const float side = app->squareSize[0];
  app->update();  // the 33rd: within 100, relocated
  EXPECT_LE(app->squareDist[0], 100);
  EXPECT_EQ(app->squareSize[0], side);
  EXPECT_GT(side, 50);
  EXPECT_LE(side, 100 / 0.95f / 2);
}

TEST_F(Swarm, InvariantsHoldOverALongRunWithAMovingPointer) {
  for (int frame = 0; frame < 3000; ++frame) {
    pointAt(1 + (frame * 37) % 1100 - 40, (frame * 53) % 900 - 60);
    app->update();
    for (int i = 0; i < N; ++i) {
      ASSERT_GE(app->squareSize[i], 50) << frame << ", " << i;
      ASSERT_GE(app->squareDist[i], 0);
      if (app->squareDist[i] > 100) {
        ASSERT_EQ(app->squareSize[i], app->squareDist[i] / 2);
      }
    }
  }
}

TEST_F(Swarm, RelocationsUseTheWindowSizeAtTheMoment) {
  struct Case {
    int w, h;
  } cases[] = {{300, 200}, {1, 1}, {0, 500}, {640, 0}, {0, 0}};
  for (const Case& c : cases) {
    harness.window->setSystemSize(c.w, c.h);
    harness.window->refreshSize();
    // Every square at the pointer: all are relocated.
    pointAt(5, 5);
    for (int i = 0; i < N; ++i) app->squareX[i] = app->squareY[i] = 5;
    app->update();
    for (int i = 0; i < N; ++i) {
      if (c.w == 0) {
        ASSERT_EQ(app->squareX[i], 0);
      } else {
        ASSERT_TRUE(app->squareX[i] >= 0 && app->squareX[i] < c.w) << c.w;
      }
      if (c.h == 0) {
        ASSERT_EQ(app->squareY[i], 0);
      } else {
        ASSERT_TRUE(app->squareY[i] >= 0 && app->squareY[i] < c.h) << c.h;
      }
    }
  }
}

// Minimised, the window keeps its size for the relocations, though the
// window system reports 0 x 0: the squares relocated meanwhile land all over
// the window, not in its corner, and restored it shows them so.
TEST_F(Swarm, MinimisedRelocatesOverTheWholeWindow) {
  pointAt(600, 400);
  harness.frames(60);  // the swarm gathers round the pointer
  harness.window->queueIconify(true);
  harness.frames(1);
  int relocated = 0;
  float maxX = 0, maxY = 0;
  for (int frame = 0; frame < 60; ++frame) {
    harness.frames(1);
    ASSERT_EQ(ofGetWidth(), 1024);
    ASSERT_EQ(ofGetHeight(), 768);
    for (int i = 0; i < N; ++i) {
      if (app->squareDist[i] > 100) continue;  // chased, not relocated, this frame
      ++relocated;
      ASSERT_TRUE(app->squareX[i] >= 0 && app->squareX[i] < 1024) << app->squareX[i];
      ASSERT_TRUE(app->squareY[i] >= 0 && app->squareY[i] < 768) << app->squareY[i];
      maxX = std::max(maxX, app->squareX[i]);
      maxY = std::max(maxY, app->squareY[i]);
    }
  }
  ASSERT_GT(relocated, 100);
  EXPECT_GT(maxX, 900);
  EXPECT_GT(maxY, 650);
  harness.window->queueIconify(false);
  harness.frames(2);
  EXPECT_EQ(ofGetWidth(), 1024);
  EXPECT_EQ(ofGetHeight(), 768);
}

TEST_F(Swarm, AResizeMovesNoSquare) {
  const float x0 = app->squareX[7], y0 = app->squareY[7];
  harness.window->queueResize(300, 200);
  harness.frames(2);  // frozen (pointer x 0), the resize delivered between them
  EXPECT_EQ(ofGetWidth(), 300);
  EXPECT_EQ(app->squareX[7], x0);
  EXPECT_EQ(app->squareY[7], y0);
}
