// What the window shows: a swarm that waits for the pointer, takes its
// colour from the pointer's place and clears a disc around it.
#include <cmath>

#include "StaysThenFollows.h"

// While the pointer's recorded x is 0 the squares stay where setup put
// them; one pixel to the right they stream.
TEST(Swarm, WaitsWhileThePointersXIsZero) {
  SwarmRun run;
  ASSERT_TRUE(run.start());  // pointer parked off the window: never reported
  const Image neverMoved = run.session.capture();
  EXPECT_TRUE(swarmStays(run.session)) << "the squares moved on their own";
  save(neverMoved, "never-moved");
  // Nothing recorded means a pointer at (0, 0): pure green.
  EXPECT_TRUE(drawnInOneColour(neverMoved, {0, 10, 0}));
  int tinted = 0;
  for (std::size_t i = 0; i < neverMoved.rgb.size(); i += 3) {
    tinted += neverMoved.rgb[i] != 0 || neverMoved.rgb[i + 2] != 0;
  }
  EXPECT_EQ(tinted, 0) << "pixels with red or blue";

  // On the left column the colour follows y (red 199 of 255), the squares stay.
  ASSERT_TRUE(run.pointerTo(0, 600));
  Image leftColumn;
  ASSERT_TRUE(showsColour(run.session, {8, 10, 0}, leftColumn));
  save(leftColumn, "left-column");
  EXPECT_TRUE(sameSquares(leftColumn, neverMoved)) << "the squares moved at x = 0";
  EXPECT_TRUE(swarmStays(run.session)) << "the squares moved at x = 0";

  ASSERT_TRUE(run.pointerTo(1, 600));
  EXPECT_TRUE(swarmMoves(run.session)) << "at x = 1";
  save(run.session.capture(), "one-pixel-in");
  EXPECT_TRUE(run.escape());
}

// Never moved, the squares stay where they were placed, pure green; toward
// a pointer in the window they stream, in the colour of its place (red 99,
// blue 174 of 255), in 8-bit blending at alpha 10/255.
TEST(Swarm, StaysUntilThePointerComesThenFollowsItInItsColour) {
  SwarmRun run;
  ASSERT_TRUE(run.start());
  staysUntilThePointerComesThenFollowsIt(run, {1024, 768, 700, 300, {4, 10, 7}});
  EXPECT_TRUE(run.escape());
}

struct ColourCase {
  const char* name;
  int width, height;  // the window's size, set before the pointer moves
  int x, y;           // the pointer, in the window (which sits at the screen's origin)
  // One square over black: round(c * 10 / 255) of red = 255 * y / height
  // and blue = 255 * x / width, both truncated, limited to 0 ... 255.
  Rgb oneLayer;
};

std::ostream& operator<<(std::ostream& os, const ColourCase& c) { return os << c.name; }

class Colour : public testing::TestWithParam<ColourCase> {};

// Red follows the pointer down, blue follows it right, green stays full,
// and the ramps span the window's current size.
TEST_P(Colour, FollowsThePointerAcrossTheWindow) {
  const ColourCase& c = GetParam();
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.sizeThenPointTo(c.width, c.height, c.x, c.y));
  Image image;
  EXPECT_TRUE(showsColour(run.session, c.oneLayer, image));
  save(image, "pointer");
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  EXPECT_TRUE(swarmMoves(run.session));
  EXPECT_TRUE(run.escape());
}

INSTANTIATE_TEST_SUITE_P(
    All, Colour,
    testing::Values(
        // red 9, blue 9: green
        ColourCase{"TopLeft", 1024, 768, 40, 30, {0, 10, 0}},
        // red 9, blue 244: cyan
        ColourCase{"TopRight", 1024, 768, 980, 30, {0, 10, 10}},
        // red 245, blue 9: yellow
        ColourCase{"BottomLeft", 1024, 768, 40, 740, {10, 10, 0}},
        // red 245, blue 244: nearly white
        ColourCase{"BottomRight", 1024, 768, 980, 740, {10, 10, 10}},
        // red 127, blue 127
        ColourCase{"Centre", 1024, 768, 512, 384, {5, 10, 5}},
        // red 99, blue 174
        ColourCase{"OffCentre", 1024, 768, 700, 300, {4, 10, 7}},
        // red 248, blue 250; in the 1024 x 768 window red 129, blue 146: (5, 10, 6)
        ColourCase{"Resized600x400", 600, 400, 590, 390, {10, 10, 10}},
        // red 236, blue 127; in the 1024 x 768 window red 215, blue 37: (8, 10, 1)
        ColourCase{"Resized300x700", 300, 700, 150, 650, {9, 10, 5}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

struct DiscCase {
  const char* name;
  int width, height;
  int x, y;
};

std::ostream& operator<<(std::ostream& os, const DiscCase& c) { return os << c.name; }

class Disc : public testing::TestWithParam<DiscCase> {};

// Squares within 100 pixels of a resting pointer jump away. Those just
// outside still reach some 40 pixels into that circle with their half side
// and corners, so the disc within 55 pixels is black, but for a square that
// lands there for one frame, while the swarm crowds the ring beyond 110.
TEST_P(Disc, OpensAroundAPointerAtRest) {
  const DiscCase& c = GetParam();
  SwarmRun run;
  ASSERT_TRUE(run.start());
  ASSERT_TRUE(run.sizeThenPointTo(c.width, c.height, c.x, c.y));
  struct Share {
    int lit = 0, all = 0;
  };
  Share disc, ring;
  const auto measure = [&](const Image& image) {
    disc = ring = {};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const double r = std::hypot(x - c.x, y - c.y);
        Share* share = r < 55 ? &disc : (r > 110 && r < 200) ? &ring : nullptr;
        if (!share) continue;
        ++share->all;
        share->lit += !image.at(x, y).black();
      }
    }
    return disc.lit * 100 <= disc.all && ring.lit * 100 >= ring.all * 97;
  };
  // The swarm closes in by a twentieth of its distance per frame.
  const auto [image, open] = captureUntil(run.session, 300, measure);
  save(image, "disc");
  EXPECT_TRUE(open) << "lit: " << disc.lit << " of " << disc.all << " pixels in the disc, "
                    << ring.lit << " of " << ring.all << " in the ring";
  EXPECT_TRUE(run.escape());
}

// In the resized window a viewport left at 1024 x 768 would draw the disc
// 368 pixels higher.
INSTANTIATE_TEST_SUITE_P(All, Disc,
                         testing::Values(DiscCase{"Centre", 1024, 768, 512, 384},
                                         DiscCase{"OffCentre", 1024, 768, 300, 500},
                                         DiscCase{"Resized600x400", 600, 400, 300, 200}),
                         [](const testing::TestParamInfo<DiscCase>& info) {
                           return std::string(info.param.name);
                         });
