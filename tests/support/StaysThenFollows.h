#pragma once

// The swarm of a fresh run, judged the same on every platform's run: never
// moved, it stays where it was placed, in pure green on the exact 8-bit
// ladder; toward a pointer in the window it streams, in the colour of the
// pointer's place.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "SwarmRun.h"

// Three in four lit pixels at least are exactly a rung of `ladder`, and
// each of its first `rungs` rungs above black is on one lit pixel in a
// thousand at least: a blend rounded otherwise than in 8 bits, one product
// at a time, moves them all. (Between the rungs lie the edges that
// multisampling mixes: 10 to 11 % of the lit pixels.) How many pixels a rung
// has depends on where the squares fell: over 48 never-moved frames (Linux,
// and Wine on two busy cores) the fifth had 1.0 to 2.1 % of them, while
// the fifth rung of a blend rounded once (46, not 47) had 0.004 % at most.
inline testing::AssertionResult onTheLadder(const Image& image, const std::vector<Rgb>& ladder,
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
    seen = seen && count[n] * 1000 >= lit;
    counts += " " + toString(ladder[n]) + ": " + std::to_string(count[n]);
  }
  if (seen && exact * 4 >= lit * 3) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << exact << " of " << lit << " lit pixels on the ladder;" << counts;
}

// Where the swarm's green is centred, each pixel weighted by its green:
// green counts the squares over a pixel, whatever their colour.
inline std::pair<double, double> centreOfGreen(const Image& image) {
  double x = 0, y = 0, total = 0;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      const int g = image.at(column, row).g;
      x += static_cast<double>(g) * column;
      y += static_cast<double>(g) * row;
      total += g;
    }
  }
  return total > 0 ? std::pair{x / total, y / total} : std::pair{0.0, 0.0};
}

// Once the last input has settled, the swarm closes in on the pointer at
// (x, y): `frames` frames later its green is centred nearer to it, by a
// fortieth at least (each frame takes the squares a twentieth of their
// way); `last` gets that later capture. Cheaper than waiting for the disc
// to open, dozens of frames later, but only true of the first frames after
// the pointer came.
inline testing::AssertionResult swarmApproaches(XSession& session, int x, int y, Image& last,
                                                long frames = 4) {
  if (!settles(session)) return testing::AssertionFailure() << "no new frame";
  const auto distance = [&](const Image& image) {
    const auto [cx, cy] = centreOfGreen(image);
    return std::hypot(cx - x, cy - y);
  };
  const double before = distance(session.capture());
  if (!session.waitForFrames(frames)) return testing::AssertionFailure() << "no new frame";
  last = session.capture();
  const double after = distance(last);
  if (after <= before * 39 / 40) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the swarm's green was centred " << before << " pixels from the pointer, " << frames
         << " frames later " << after;
}

// Where the pointer comes, and how the swarm is seen to follow it.
struct PointerComes {
  int width, height;  // the window's size first (resized unless 1024 x 768)
  int x, y;           // the pointer, in the drawing area
  Rgb oneLayer;       // one square of the colour of that place, over black
  // Emulated, a frame takes seconds: the swarm is seen closing in on the
  // pointer in its first frames. Otherwise it is seen taking the pointer's
  // colour, then moving on.
  bool firstFramesOnly = false;
};

// Checks a run started with the pointer off the window (run.start()), and
// leaves it running. `Run` has `session` and `pointAt(x, y)` in the drawing
// area.
template <typename Run>
void staysUntilThePointerComesThenFollowsIt(Run& run, const PointerComes& c) {
  const Image neverMoved = run.session.capture();
  save(neverMoved, "never-moved");
  EXPECT_TRUE(swarmStays(run.session)) << "the squares moved on their own";
  EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));
  EXPECT_TRUE(onTheLadder(neverMoved, layerLadder({0, 10, 0}), 5));

  if (c.width != 1024 || c.height != 768) {
    ASSERT_TRUE(run.session.resize(c.width, c.height))
        << "the window did not become " << c.width << " x " << c.height;
  }
  ASSERT_TRUE(run.pointAt(c.x, c.y));
  Image coloured;
  if (c.firstFramesOnly) {
    EXPECT_TRUE(swarmApproaches(run.session, c.x, c.y, coloured));
    EXPECT_TRUE(drawnInOneColour(coloured, c.oneLayer));
  } else {
    EXPECT_TRUE(showsColour(run.session, c.oneLayer, coloured));
  }
  save(coloured, "pointer");
  EXPECT_EQ(coloured.width, c.width);
  EXPECT_EQ(coloured.height, c.height);
  if (!c.firstFramesOnly) {
    EXPECT_TRUE(swarmMoves(run.session));
  }
}
