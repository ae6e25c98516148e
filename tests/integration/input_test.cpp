// Input at the limits: a window shrunk to one pixel, drags that leave the
// window.
#include "SwarmRun.h"

// Frames go on at each size: one pixel, then the full size again.
TEST(Resize, ToOnePixelAndBackKeepsDrawing) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.pointerTo(500, 300));
  ASSERT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(run.session.resize(1, 1));
  ASSERT_TRUE(run.drawsAtSize(1, 1));
  ASSERT_TRUE(run.draws(3)) << "at 1 x 1";
  ASSERT_TRUE(run.session.resize(1024, 768));
  ASSERT_TRUE(run.drawsAtSize(1024, 768));
  // The pointer is inside the window again: red 99, blue 124 of 255.
  Image image;
  EXPECT_TRUE(showsColour(run.session, {4, 10, 5}, image));
  save(image, "back");
  EXPECT_TRUE(swarmMoves(run.session));
  EXPECT_TRUE(run.escape());
}

struct DragCase {
  const char* name;
  int windowX, windowY;  // where the window is moved first
  int pressX, pressY;    // the button goes down here (screen), inside the window
  int dragX, dragY;      // and the pointer is dragged here (screen), outside it
  // The colour from the position relative to the window, unclipped, with
  // red and blue limited to 0 ... 255 when drawn.
  Rgb oneLayer;
};

std::ostream& operator<<(std::ostream& os, const DragCase& c) { return os << c.name; }

class Drag : public testing::TestWithParam<DragCase> {};

// A drag goes on reporting positions beyond the window's edges; they are
// kept unclipped, so the swarm chases a pointer outside the window.
TEST_P(Drag, PastTheWindowsEdgesIsFollowed) {
  const DragCase& c = GetParam();
  SwarmRun run;
  ASSERT_TRUE(run.start());
  if (c.windowX != 0 || c.windowY != 0) {
    ASSERT_TRUE(run.session.moveWindow(c.windowX, c.windowY));
  }
  ASSERT_TRUE(run.pointerTo(c.pressX, c.pressY));
  ASSERT_TRUE(run.session.xdotool({"mousedown", "1"}));
  ASSERT_TRUE(run.pointerTo(c.dragX, c.dragY));
  Image image;
  EXPECT_TRUE(showsColour(run.session, c.oneLayer, image));
  save(image, "dragged");
  EXPECT_TRUE(swarmMoves(run.session)) << "a recorded x clipped to 0 halts the swarm";
  ASSERT_TRUE(run.session.xdotool({"mouseup", "1"}));
  EXPECT_TRUE(run.draws(2)) << "after the release";
  EXPECT_TRUE(run.escape());
}

INSTANTIATE_TEST_SUITE_P(All, Drag,
                         testing::Values(
                             // (1100, 850) in the window: red 282, blue 273, both drawn as 255
                             DragCase{"PastBottomRight", 0, 0, 500, 400, 1100, 850, {10, 10, 10}},
                             // (1150, 200): red 66, blue 286 drawn as 255
                             DragCase{"PastRight", 0, 0, 500, 400, 1150, 200, {3, 10, 10}},
                             // (-100, -100): red -33 and blue -24, both drawn as 0
                             DragCase{"PastTopLeft", 100, 100, 600, 500, 0, 0, {0, 10, 0}}),
                         [](const testing::TestParamInfo<DragCase>& info) {
                           return std::string(info.param.name);
                         });

// Far from the window the squares grow huge (side = distance / 2) and
// frames slow down; the program keeps drawing, the swarm keeps moving and
// the run still ends cleanly.
TEST(Drag, ToTheScreensCornersAndReleasedThere) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.session.moveWindow(128, 128));
  ASSERT_TRUE(run.pointerTo(600, 500));
  ASSERT_TRUE(run.session.xdotool({"mousedown", "1"}));
  for (const auto& [x, y] : {std::pair{1279, 1023}, std::pair{0, 0}, std::pair{1279, 0}}) {
    ASSERT_TRUE(run.pointerTo(x, y));
    EXPECT_TRUE(swarmMoves(run.session)) << "dragged to " << x << ", " << y;
  }
  ASSERT_TRUE(run.session.xdotool({"mouseup", "1"}));
  EXPECT_TRUE(swarmMoves(run.session)) << "after the release";
  save(run.session.capture(), "released");
  EXPECT_TRUE(run.escape());
}
