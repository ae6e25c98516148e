// A window asked to grow far past what the graphics can draw, as a user's
// drag or a second monitor can make it: under a window manager, which keeps
// it within the size limit the program gives, and without one, where
// nothing does and the program draws at the largest size it can. At that
// size a run holds some gigabytes (Mesa's software rasteriser, multisampled),
// so these tests run one at a time, alone.
#include <signal.h>

#include <string>

#include "Desktop.h"
#include "SwarmRun.h"

namespace {
struct HugeCase {
  const char* name;
  bool windowManager;
  int side;  // asked for, square
};
void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }

class HugeWindow : public testing::TestWithParam<HugeCase> {};
}  // namespace

// Asked once (openbox pushes a window that is already as large as it lets it
// be partly above the screen when asked again, where its frames, counted at
// the window's origin, are not seen): the program keeps drawing, prints
// nothing, and ends with 0 on SIGTERM. Under openbox the window stays
// smaller than asked.
TEST_P(HugeWindow, KeepsDrawingSilentlyAndEndsWithZero) {
  const HugeCase& c = GetParam();
  SwarmRun run;
  ChildProcess windowManager;
  ASSERT_TRUE(run.session.start());
  if (c.windowManager) {
    ASSERT_TRUE(startWindowManager(run.session, windowManager,
                                   std::string(SWARM_CAPTURE_DIR) + "/../openbox-home"));
  }
  ASSERT_TRUE(run.session.launch(swarmCommand()));
  ASSERT_TRUE(run.session.waitForWindow());
  const std::string side = std::to_string(c.side);
  ASSERT_TRUE(
      run.session.xdotool({"windowsize", std::to_string(run.session.window()), side, side}));
  // Grown, then drawn a few times: under openbox within the limit; without
  // a window manager to the very size asked for, which the program may have
  // asked back to its limit before the test sees it.
  int width = 0, height = 0;
  ASSERT_TRUE(waitUntil(run.session, [&](XSession& s) {
    const auto g = s.x().geometry(s.window());
    if (!g || g->width <= 1024 || g->height <= 768) return false;
    width = g->width;
    height = g->height;
    return true;
  })) << "the window never grew";
  if (c.windowManager) {
    EXPECT_LT(width, c.side);
    EXPECT_LT(height, c.side);
  }
  ASSERT_TRUE(run.draws(3));
  ASSERT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}

INSTANTIATE_TEST_SUITE_P(All, HugeWindow,
                         testing::Values(HugeCase{"UnderOpenbox32767", true, 32767},
                                         HugeCase{"UnderOpenbox65535", true, 65535},
                                         HugeCase{"WithoutWindowManager32767", false, 32767},
                                         HugeCase{"WithoutWindowManager65535", false, 65535}),
                         [](const testing::TestParamInfo<HugeCase>& info) {
                           return std::string(info.param.name);
                         });
