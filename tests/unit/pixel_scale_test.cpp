#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "ofPixelScale.h"

namespace {
using Size = ofPixelScale::Size;
using Lines = std::vector<std::string>;

// The rule on its own: sizes at creation, whether the window is shown, and
// the framebuffer reports that follow, each with the window's size then.
struct ScaleCase {
  const char* name;
  Size window, framebuffer;
  bool windowed;
  std::optional<Size> shrinkAtCreation;
  bool showFirst;
  std::vector<std::pair<Size, Size>> reports;  // window, framebuffer
  std::optional<Size> lastShrink;              // what the last report returned
  int k;
};

std::string str(const std::optional<Size>& s) {
  if (!s) return "none";
  return std::to_string(s->width) + "x" + std::to_string(s->height);
}
}  // namespace

TEST(PixelScale, FixedFromTheFirstSizesThatTellTheDensity) {
  const ScaleCase cases[] = {
      {"EqualSizesKeepOne", {1024, 768}, {1024, 768}, true, {}, true, {}, {}, 1},
      {"DenseAtCreationShrinks", {1024, 768}, {2048, 1536}, true, Size{512, 384}, true, {}, {}, 2},
      {"IntegerDivision", {1000, 700}, {2500, 1750}, true, Size{500, 350}, true, {}, {}, 2},
      {"FullScreenNotShrunk", {1024, 768}, {2048, 1536}, false, {}, true, {}, {}, 2},
      {"SmallerFramebufferIsOne", {1024, 768}, {512, 384}, true, {}, true, {}, {}, 1},
      {"ZeroWidthWindowIsOne", {0, 0}, {0, 0}, true, {}, true, {}, {}, 1},
      {"DensityAfterTheShow",
       {1024, 768},
       {1024, 768},
       true,
       {},
       true,
       {{{1024, 768}, {2048, 1536}}},
       Size{512, 384},
       2},
      {"OnlyTheFirstReportAfterTheShowCounts",
       {1024, 768},
       {1024, 768},
       true,
       {},
       true,
       {{{1024, 768}, {1024, 768}}, {{1024, 768}, {2048, 1536}}},
       {},
       1},
      {"ReportsBeforeTheShowIgnored",
       {1024, 768},
       {1024, 768},
       true,
       {},
       false,
       {{{1024, 768}, {2048, 1536}}},
       {},
       1},
      {"MinimisedReportLeavesItOpen",
       {1024, 768},
       {1024, 768},
       true,
       {},
       true,
       {{{0, 0}, {0, 0}}, {{1024, 768}, {2048, 1536}}},
       Size{512, 384},
       2},
      {"FixedAtCreationNeverChanges",
       {1024, 768},
       {2048, 1536},
       true,
       Size{512, 384},
       true,
       {{{512, 384}, {1536, 1152}}},
       {},
       2},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ofPixelScale scale;
    EXPECT_EQ(str(scale.windowCreated(c.window, c.framebuffer, c.windowed)),
              str(c.shrinkAtCreation));
    if (c.showFirst) scale.windowShown();
    std::optional<Size> last;
    for (const auto& [window, framebuffer] : c.reports) {
      last = scale.framebufferResized(window, framebuffer);
    }
    EXPECT_EQ(str(last), str(c.lastShrink));
    EXPECT_EQ(scale.factor(), c.k);
  }
}

// A window system that tells the density only once the window is shown:
// the first frame is drawn at k = 1; the report after the show fixes k = 2
// and shrinks the window to 512 x 384 screen units, so the drawing area,
// the queries and the pointer are in 1024 x 768 pixels again.
TEST(PixelScale, DensityLearntAfterTheShowShrinksTheWindow) {
  for (const bool knownAtCreation : {true, false}) {
    SCOPED_TRACE(knownAtCreation ? "known at creation" : "known after the show");
    Harness h(std::make_shared<ScriptedWindow>(1024, 768, 2, knownAtCreation));
    auto journal = startTracingApp(h)->journal();
    h.frames(1);
    h.window->queueMove(511.9, 383.9);
    h.frames(2);
    EXPECT_EQ(journal->log,
              (Lines{"setup 1024x768 hidden", "update 0 0 1024x768", "draw 0 0 1024x768",
                     "update 0 0 1024x768", "draw 0 0 1024x768", "mouseMoved 1023 767",
                     "update 1023 767 1024x768", "draw 1023 767 1024x768"}));
    EXPECT_EQ(h.window->systemWidth(), 512);
    EXPECT_EQ(h.window->systemHeight(), 384);
    EXPECT_EQ(h.window->getPixelScale(), 2);
  }
}
