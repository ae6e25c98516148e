#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "CountingAllocator.h"
#include "Harness.h"
#include "ofApp.h"

namespace {
void* volatile sink;

constexpr int frames = 1000;

// The swarm set up on the scripted window, then `frames` whole iterations of
// the frame loop counted, each with one pointer report for its poll. The
// reports go into the window's reserved queue; the swap of the iteration after
// the counted ones ends the count and the run.
struct SwarmRun {
  SwarmRun() {
    app = std::shared_ptr<ofApp>(new ofApp());  // zero-filled, as main creates it
    harness.start(app);
    harness.window->stopRecording();
    ScriptedWindow& w = *harness.window;
    ofMainLoop& loop = *harness.loop;
    w.onSwap = [&w, &loop] {
      // A pointer circling the centre at 200 to 300 pixels: squares both
      // chase it and jump away from it.
      const double t = 0.05 * w.swaps;
      w.queueMove(512 + 300 * std::cos(t), 384 + 200 * std::sin(t));
      if (w.swaps == frames) {
        countAllocationsHere(false);
        loop.stop(0);
      }
    };
    counts = countDuring([&loop] { loop.loop(); });
  }

  Harness harness;
  std::shared_ptr<ofApp> app;
  AllocationCounts counts;
};
}  // namespace

TEST(Allocation, TheCounterSeesOperatorNew) {
  const AllocationCounts c = countDuring([] {
    sink = new int(1);
    delete static_cast<int*>(sink);
    sink = new char[3];
    delete[] static_cast<char*>(sink);
  });
  EXPECT_EQ(c.news, 2);
}

TEST(Allocation, TheCounterSeesTheMallocFamily) {
  if (!mallocIsCounted)
    GTEST_SKIP() << "malloc is not replaced here (AddressSanitizer's, or Windows' C runtime)";
  const AllocationCounts c = countDuring([] {
    sink = std::malloc(8);
    sink = std::realloc(sink, 64);
    std::free(sink);
    sink = std::calloc(2, 8);
    std::free(sink);
  });
  EXPECT_EQ(c.mallocs, 3);
}

TEST(Allocation, SwarmFramesMakeNoOperatorNewCall) {
  SwarmRun run;
  EXPECT_EQ(run.counts.news, 0);
  EXPECT_EQ(run.harness.window->swaps, frames + 1);
  EXPECT_EQ(run.harness.window->polls, frames + 1);
  EXPECT_NE(run.app->lastMouseX, 0);
  int moved = 0;
  for (int i = 0; i < ofApp::squareCount; ++i) moved += run.app->squareSize[i] != 50;
  EXPECT_GT(moved, 0) << "the swarm chased the pointer";
}

TEST(Allocation, SwarmFramesMakeNoMallocCall) {
  if (!mallocIsCounted) {
    GTEST_SKIP() << "malloc is not replaced here (AddressSanitizer's, or Windows' C runtime); "
                    "operator new is still counted";
  }
  SwarmRun run;
  EXPECT_EQ(run.counts.mallocs, 0);
  EXPECT_EQ(run.harness.window->swaps, frames + 1);
}
