#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Harness.h"
#include "ofDrawingLimit.h"

namespace {
using Lines = std::vector<std::string>;
using Op = RecordingRenderer::Op;

// The journal's lines other than the frame's own calls.
Lines inputLines(const CallJournal& journal) {
  // Finding a prefix with rfind at position 0 matches only at the start of a line. Everything else
  // is kept in order, windowResized included.
  Lines out;
  for (const std::string& line : journal.log) {
    if (line.rfind("setup ", 0) != 0 && line.rfind("update ", 0) != 0 &&
        line.rfind("draw ", 0) != 0) {
      out.push_back(line);
    }
  }
  return out;
}

// Reports in screen units, delivered at one poll, and what the application
// hears of them in pixels.
struct InputCase {
  // Also becomes the test's name suffix, so it must be unique and free of blanks.
  const char* name;
  // Pixels per screen unit, passed to the Harness.
  int k;
  // Only queues; the application hears nothing until the test runs a frame.
  std::function<void(ScriptedWindow&)> reports;
  // Compared as a whole, so an extra, missing or reordered line fails the case.
  Lines heard;
  // The application's pointer fields after the frame; they stay 0, 0 where no report writes them,
  // as in ResizeInPixels.
  int lastX, lastY;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in InputCase's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class PointerReports : public testing::TestWithParam<InputCase> {};
}  // namespace

TEST_P(PointerReports, ReachTheApplicationConverted) {
  const InputCase& c = GetParam();
  Harness h(1024, 768, c.k);
  auto app = startTracingApp(h);
  auto journal = app->journal();
  c.reports(*h.window);
  h.frames(1);
  EXPECT_EQ(inputLines(*journal), c.heard);
  EXPECT_EQ(app->lastMouseX, c.lastX);
  EXPECT_EQ(app->lastMouseY, c.lastY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointerReports,
    testing::Values(InputCase{"TruncatedTowardZero",
                              1,
                              [](ScriptedWindow& w) {
                                // Truncation and rounding down differ below zero: -0.5 and -1.5
                                // become 0 and -1, where rounding down would give -1 and -2.
                                w.queueMove(99.9, 0.999);
                                w.queueMove(-0.5, -1.5);
                              },
                              {"mouseMoved 99 0", "mouseMoved 0 -1"},
                              0,
                              -1},
                    InputCase{"ScaledByTwoThenTruncated",
                              2,
                              [](ScriptedWindow& w) {
                                // Scaling comes before truncation: 7.5 * 2 = 15, where truncating
                                // first would give 14.
                                w.queueMove(7.5, 3.25);
                                // -1.5 and -2.5 after scaling, so -1 and -2; truncating first
                                // would turn the x into 0.
                                w.queueMove(-0.75, -1.25);
                                // 1023.8 and 767.8 after scaling: the last pixel of the 1024 x 768
                                // area, not one beyond it.
                                w.queueMove(511.9, 383.9);
                              },
                              {"mouseMoved 15 6", "mouseMoved -1 -2", "mouseMoved 1023 767"},
                              1023,
                              767},
                    InputCase{"FarOutsideUnclipped",
                              1,
                              [](ScriptedWindow& w) {
                                w.queueMove(100000, -100000);
                                w.queueMove(-100000, 100000);
                              },
                              {"mouseMoved 100000 -100000", "mouseMoved -100000 100000"},
                              -100000,
                              100000},
                    InputCase{"FarOutsideUnclippedScaled",
                              2,
                              [](ScriptedWindow& w) { w.queueMove(-100000, 100000); },
                              {"mouseMoved -200000 200000"},
                              -200000,
                              200000},
                    InputCase{"ButtonsBeforeAnyMotionAtOrigin",
                              1,
                              [](ScriptedWindow& w) {
                                // No move came before, so the position heard is the initial 0, 0.
                                w.queueButton(0, true);
                                w.queueButton(0, false);
                              },
                              {"mousePressed 0 0 0", "mouseReleased 0 0 0"},
                              0,
                              0},
                    InputCase{"ButtonsAtTheLastPosition",
                              2,
                              [](ScriptedWindow& w) {
                                w.queueMove(10.5, 20.75);
                                // A button report has no position of its own; it takes the pixels
                                // of the move before it, 21 and 41 (from 41.5).
                                w.queueButton(2, true);
                                w.queueButton(2, false);
                              },
                              {"mouseMoved 21 41", "mousePressed 21 41 2", "mouseReleased 21 41 2"},
                              21,
                              41},
                    InputCase{"HeldButtonDragsWithTheLastPressed",
                              1,
                              [](ScriptedWindow& w) {
                                w.queueMove(1, 1);
                                w.queueButton(0, true);
                                // The second press takes over the drag: the next move is heard
                                // with button 2, though 0 is held as well.
                                w.queueButton(2, true);
                                w.queueMove(5.5, 6.5);
                                w.queueButton(0, false);  // any release ends the drag
                                // Button 2 has not been released, yet this is heard as a plain
                                // move.
                                w.queueMove(7, 8);
                              },
                              {"mouseMoved 1 1", "mousePressed 1 1 0", "mousePressed 1 1 2",
                               "mouseDragged 5 6 2", "mouseReleased 5 6 0", "mouseMoved 7 8"},
                              7,
                              8},
                    InputCase{"ButtonNumbersPassThrough",
                              1,
                              [](ScriptedWindow& w) {
                                // 1 comes out as 1: these reports already use the framework's
                                // numbering, and the swap of 1 and 2 belongs to translateButton.
                                w.queueButton(1, true);
                                w.queueButton(1, false);
                                w.queueButton(3, true);
                                w.queueMove(-2, 2);
                                // A release is heard even for a button that was never pressed.
                                w.queueButton(7, false);
                              },
                              {"mousePressed 0 0 1", "mouseReleased 0 0 1", "mousePressed 0 0 3",
                               "mouseDragged -2 2 3", "mouseReleased -2 2 7"},
                              -2,
                              2},
                    InputCase{"EnterExitScrollAtTheLastPosition",
                              1,
                              [](ScriptedWindow& w) {
                                w.queueMove(3, 4);
                                w.queueEnter(false);
                                w.queueEnter(true);
                                // Unlike positions, scroll amounts keep their fraction.
                                w.queueScroll(0.5, -2);
                              },
                              {"mouseMoved 3 4", "mouseExited 3 4", "mouseEntered 3 4",
                               "mouseScrolled 3 4 0.5 -2"},
                              3,
                              4},
                    InputCase{"ResizeInPixels",
                              2,
                              [](ScriptedWindow& w) { w.queueResize(300, 200); },
                              {"windowResized 600 400"},
                              0,
                              0}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Only moves, drags, presses and releases write the pointer fields.
TEST(PointerFields, OtherReportsLeaveThemAlone) {
  Harness h;
  auto app = startTracingApp(h);
  auto journal = app->journal();
  // Gives the framework a last position of 3, 4, which the press at the end must bring back.
  h.window->queueMove(3, 4);
  h.frames(1);
  app->lastMouseX = -7;  // apart from the framework's own last position
  app->lastMouseY = -8;
  h.window->queueEnter(false);
  h.window->queueEnter(true);
  h.window->queueScroll(1, 1);
  h.window->queueKey('a', true);
  h.window->queueKey('a', false);
  h.window->queueResize(800, 600);
  h.frames(1);
  EXPECT_EQ(app->lastMouseX, -7);
  EXPECT_EQ(app->lastMouseY, -8);
  // The press writes the framework's last position, not the values put into the fields, so they go
  // from -7, -8 back to 3, 4.
  h.window->queueButton(0, true);
  h.frames(1);
  EXPECT_EQ(app->lastMouseX, 3);
  EXPECT_EQ(app->lastMouseY, 4);
}

// A new size reaches ofGetWidth/ofGetHeight and the viewport from the next
// frame on; a change the window system does not report is read when the
// frame's drawing begins.
struct ResizeCase {
  int k;
  int width, height;  // screen units
  // False changes the window system's size without queuing a report.
  bool reported;
  Lines frames;  // the update and draw of the frame that delivers it, and of the next
};

TEST(WindowSize, FollowsResizesInPixels) {
  // The starting 1024 x 768 is in pixels for either k, while the new sizes are in screen units:
  // 300 x 200 at k = 2 becomes 600 x 400. In the silent case the first update still sees the old
  // size and the draw of that same frame already the new one.
  const ResizeCase cases[] = {
      {1, 800, 600, true, {"update 1024x768", "draw 1024x768", "update 800x600", "draw 800x600"}},
      {2, 300, 200, true, {"update 1024x768", "draw 1024x768", "update 600x400", "draw 600x400"}},
      {1, 0, 0, true, {"update 1024x768", "draw 1024x768", "update 0x0", "draw 0x0"}},
      {1, 1, 1, true, {"update 1024x768", "draw 1024x768", "update 1x1", "draw 1x1"}},
      {2, 320, 240, false, {"update 1024x768", "draw 640x480", "update 640x480", "draw 640x480"}},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "k=" << c.k << " " << c.width << "x" << c.height
                                    << (c.reported ? " reported" : " silent"));
    Harness h(1024, 768, c.k);
    auto journal = startTracingApp(h)->journal();
    EXPECT_EQ(journal->log, (Lines{"setup 1024x768 hidden"}));
    // Drops the setup line, so that the first frame's update is at index 0 for the check of log[2]
    // below.
    journal->log.clear();
    if (c.reported) {
      h.window->queueResize(c.width, c.height);
    } else {
      h.window->setSystemSize(c.width, c.height);
    }
    // Forgets what was recorded during the start; the two frames must then leave exactly one
    // viewport each.
    h.window->recorder.reset();
    h.frames(2);
    Lines seen;
    for (const std::string& line : journal->log) {
      if (line.rfind("windowResized", 0) == 0) continue;
      // Keeps the first word and the last with its blank, dropping anything between them.
      seen.push_back(line.substr(0, line.find(' ')) + line.substr(line.rfind(' ')));
    }
    EXPECT_EQ(seen, c.frames);
    const int w = c.width * c.k, hgt = c.height * c.k;
    EXPECT_EQ(journal->count("windowResized"), c.reported ? 1 : 0);
    if (c.reported) {
      // Index 2 follows the first frame's update and draw, which shows that the report is
      // delivered after the drawing.
      EXPECT_EQ(journal->log[2], "windowResized " + std::to_string(w) + " " + std::to_string(hgt));
    }
    const auto viewports = h.window->recorder.only(Op::Viewport);
    ASSERT_EQ(viewports.size(), 2u);
    // Only the second viewport is compared, as the first has the old size in the reported cases.
    EXPECT_EQ(viewports[1].a, w);
    EXPECT_EQ(viewports[1].b, hgt);
  }
}

// A window larger than the graphics can draw is drawn at their limit: the
// resize event, the frame's size and the viewport agree on it, in pixels at
// either pixel factor; a side without a limit follows the window.
TEST(WindowSize, BeyondTheDrawingLimitIsDrawnAtTheLimit) {
  const struct {
    int k;
    ofPixelScale::Size limit;
    int width, height;  // screen units
    int drawnWidth, drawnHeight;
  } cases[] = {
      {1, {4096, 2048}, 40000, 30000, 4096, 2048},
      {2, {4096, 2048}, 3000, 3000, 4096, 2048},
      {1, {0, 2048}, 65535, 65535, 65535, 2048},
      {1, {4096, 2048}, 800, 600, 800, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "k=" << c.k << " " << c.width << "x" << c.height);
    Harness h(1024, 768, c.k);
    h.window->input().limit().set(c.limit);
    auto journal = startTracingApp(h)->journal();
    journal->log.clear();
    h.window->queueResize(c.width, c.height);
    h.window->recorder.reset();
    h.frames(2);
    // The frame under way when the report came, then the resize and the
    // frame after it.
    const std::string drawn =
        "0 0 " + std::to_string(c.drawnWidth) + "x" + std::to_string(c.drawnHeight);
    ASSERT_EQ(journal->log.size(), 5u);
    EXPECT_EQ(Lines(journal->log.begin() + 2, journal->log.end()),
              (Lines{"windowResized " + std::to_string(c.drawnWidth) + " " +
                         std::to_string(c.drawnHeight),
                     "update " + drawn, "draw " + drawn}));
    const auto viewports = h.window->recorder.only(Op::Viewport);
    ASSERT_EQ(viewports.size(), 2u);
    EXPECT_EQ(viewports[1].a, c.drawnWidth);
    EXPECT_EQ(viewports[1].b, c.drawnHeight);
  }
}

// The window system is asked to bring a window back within the limit (in
// screen units) once for each size it grows to, so that one that keeps the
// window large is not asked at every report.
TEST(DrawingLimit, AsksBackOncePerSizePastTheLimit) {
  using Size = ofPixelScale::Size;
  ofDrawingLimit limit;
  limit.set({4096, 2048});
  const auto asked = [&](Size window, int k) -> std::string {
    const std::optional<Size> s = limit.shrink(window, k);
    return s ? std::to_string(s->width) + "x" + std::to_string(s->height) : "-";
  };
  EXPECT_EQ(asked({3000, 3000}, 2), "2048x1024");
  EXPECT_EQ(asked({3000, 3000}, 2), "-");
  EXPECT_EQ(asked({3001, 3000}, 2), "2048x1024");
  EXPECT_EQ(asked({1000, 3000}, 2), "1000x1024");
  EXPECT_EQ(asked({1000, 500}, 2), "-");
  EXPECT_EQ(asked({3000, 3000}, 2), "2048x1024");
  EXPECT_EQ(asked({5000, 100}, 1), "4096x100");
  limit.set({0, 0});
  EXPECT_EQ(asked({65535, 65535}, 1), "-");
}

// Minimised, the drawing area keeps its size: GLFW on Windows reports a
// minimised window as 0 x 0 (framebuffer and window), which is no new size,
// neither as a report nor when the size is read for a frame. Restored, the
// window reports its size again. A real resize after it, even to 1 x 1, is
// one.
TEST(WindowSize, StaysWhileMinimisedAndFollowsARealResizeAfter) {
  struct Step {
    std::function<void(ScriptedWindow&)> report;  // delivered after the first of two frames
    const char* seen;                             // the second frame's update and draw
    int resizes;                                  // windowResized heard
  };
  for (int k : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "k=" << k);
    // Must outlive steps, which keeps a pointer into it. One screen unit is 2 pixels at k = 2.
    const std::string px = k == 1 ? "1x1" : "2x2";
    // The steps share one window, each starting from the state the last one left. The second runs
    // while still minimised, with no report, so it covers the size being read for a frame.
    // Restoring is heard as one windowResized although the size is the same.
    const Step steps[] = {
        {[](ScriptedWindow& w) { w.queueIconify(true); }, "1024x768", 0},
        {[](ScriptedWindow&) {}, "1024x768", 0},
        {[](ScriptedWindow& w) { w.queueIconify(false); }, "1024x768", 1},
        {[](ScriptedWindow& w) { w.queueResize(1, 1); }, px.c_str(), 1},
    };
    Harness h(1024, 768, k);
    auto journal = startTracingApp(h)->journal();
    h.frames(1);
    for (const Step& step : steps) {
      journal->log.clear();
      step.report(*h.window);
      h.frames(2);
      Lines seen;
      for (const std::string& line : journal->log) {
        if (line.rfind("windowResized", 0) == 0) continue;
        seen.push_back(line.substr(0, line.find(' ')) + line.substr(line.rfind(' ')));
      }
      const std::string size = std::string(" ") + step.seen;
      // The first frame of a step runs before its report arrives, so it shows the previous step's
      // size. That is 1024x768 throughout only because the real resize comes last.
      EXPECT_EQ(seen, (Lines{"update 1024x768", "draw 1024x768", "update" + size, "draw" + size}));
      EXPECT_EQ(journal->count("windowResized"), step.resizes);
      EXPECT_EQ(std::to_string(ofGetWidth()) + "x" + std::to_string(ofGetHeight()), step.seen);
    }
  }
}
