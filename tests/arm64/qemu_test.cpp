// build-arm64/swarm under qemu-aarch64: the swarm's picture, frozen, then
// following the pointer in its colour, and SIGTERM. The window, Escape and
// a start without GLX are the integration tests' own cases, run on it too.
#include <signal.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "SwarmRun.h"

namespace {

// The share of lit pixels whose green is exactly a rung of `ladder`, and
// whether each of the first `rungs` rungs above black is seen on at least
// one lit pixel in a hundred: a blend rounded otherwise than in 8 bits, one
// product at a time, moves them all.
testing::AssertionResult onTheLadder(const Image& image, const std::vector<Rgb>& ladder,
                                     std::size_t rungs) {
  if (ladder.size() <= rungs) return testing::AssertionFailure() << "a ladder that short";
  std::vector<int> count(ladder.size(), 0);
  int lit = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.at(x, y);
      if (c.black()) continue;
      ++lit;
      const auto rung = std::find(ladder.begin() + 1, ladder.end(), c);
      if (rung != ladder.end()) ++count[rung - ladder.begin()];
    }
  }
  const int exact = std::accumulate(count.begin(), count.end(), 0);
  bool seen = true;
  std::string counts;
  for (std::size_t n = 1; n <= rungs; ++n) {
    seen = seen && count[n] * 100 >= lit;
    counts += " " + toString(ladder[n]) + ": " + std::to_string(count[n]);
  }
  if (seen && exact * 4 >= lit * 3) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << exact << " of " << lit << " lit pixels on the ladder;" << counts;
}

}  // namespace

// Never moved, the squares stay where they were placed, in pure green on
// the exact 8-bit ladder; toward a pointer in the window they stream, in
// the colour of its place; SIGTERM ends the run with status 0 and nothing
// printed. One run for all of it: emulated, a frame of the moving swarm
// costs seconds of processor time.
TEST(Swarm, StaysUntilThePointerComesThenFollowsItInItsColourUntilSigterm) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  const Image neverMoved = run.session.capture();
  save(neverMoved, "never-moved");
  EXPECT_TRUE(swarmStays(run.session)) << "the squares moved on their own";
  EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));
  EXPECT_TRUE(onTheLadder(neverMoved, layerLadder({0, 10, 0}), 5));

  // red 99, blue 174 of 255
  ASSERT_TRUE(run.pointerTo(700, 300));
  Image coloured;
  EXPECT_TRUE(showsColour(run.session, {4, 10, 7}, coloured));
  save(coloured, "pointer");
  EXPECT_TRUE(swarmMoves(run.session));
  ASSERT_TRUE(run.session.app().signal(SIGTERM));
  EXPECT_TRUE(run.endsCleanly());
}
