// build-arm64/swarm under qemu-aarch64: the swarm's picture, frozen, then
// following the pointer in its colour, and SIGTERM. The window, Escape and
// a start without GLX are the integration tests' own cases, run on it too.
#include <signal.h>

#include "StaysThenFollows.h"

// Never moved, the squares stay where they were placed, in pure green on
// the exact 8-bit ladder; toward a pointer in the window they stream, in
// the colour of its place; SIGTERM ends the run with status 0 and nothing
// printed. One run for all of it, since every start is seconds long.
TEST(Swarm, StaysUntilThePointerComesThenFollowsItInItsColourUntilSigterm) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  // The window at a quarter of its area: emulated, a frame of the moving
  // swarm costs seconds of processor time per 1024 x 768, most of it
  // filling its large squares. The approach shows in the first frames
  // only: squares that reach the pointer then jump anywhere and a black
  // disc opens round it. The pointer's colour: red 99, blue 174 of 255, as
  // at (700, 300) of 1024 x 768.
  staysUntilThePointerComesThenFollowsIt(run, {512, 384, 350, 150, {4, 10, 7}, true});
  ASSERT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}
