#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "ofMath.h"

namespace {
// The draw's scaling written out step by step, each step a float.
float expectedRandom(int draw, float lo, float hi) {
  volatile float t = static_cast<float>(draw);
  t = t * (hi - lo);
  t = t * (1.0f / (static_cast<float>(RAND_MAX) + 1.0f));  // 2^-31 (glibc), 2^-15 (Windows)
  t = t + lo;
  t = t * 0.99999988079071044921875f;  // 1 - 2^-23
  return t > lo ? t : lo;
}
}  // namespace

TEST(ofRandom, ScalesOneDrawByTheFormula) {
  struct Case {
    int draw;
    float a, b;
  } cases[] = {
      {0, 0, 1024},       {1, 0, 1024},          {1234567, 0, 768}, {RAND_MAX, 0, 1024},
      {RAND_MAX, 0, 768}, {RAND_MAX - 64, 0, 1}, {1 << 30, 768, 0}, {1 << 30, -5, 5},
      {99, 3.5f, 3.5f},   {RAND_MAX / 2, 0, 0},
  };
  for (const Case& c : cases) {
    const float lo = c.a < c.b ? c.a : c.b;
    const float hi = c.a < c.b ? c.b : c.a;
    EXPECT_EQ(ofRandomFromDraw(c.draw, c.a, c.b), expectedRandom(c.draw, lo, hi))
        << c.draw << " in " << c.a << ", " << c.b;
  }
}

TEST(ofRandom, TheLargestDrawStaysBelowTheUpperBound) {
  // glibc's RAND_MAX rounds up to 2^31 as a float; the last factor keeps it below w.
  for (int w : {1, 2, 3, 255, 767, 768, 1023, 1024, 4096, 100000}) {
    const float r = ofRandomFromDraw(RAND_MAX, 0, static_cast<float>(w));
    EXPECT_LT(r, static_cast<float>(w)) << w;
    EXPECT_GE(r, 0.0f);
  }
  EXPECT_EQ(ofRandomFromDraw(RAND_MAX, 0, 0), 0.0f);
  EXPECT_EQ(ofRandomFromDraw(0, 10, 20), 10.0f);  // the bottom of the range comes out as lo
}

TEST(ofRandom, EachCallTakesOneDrawAndStaysInRange) {
  ofSeedRandom(42);
  int draws[1000];
  for (int& d : draws) d = std::rand();
  ofSeedRandom(42);
  float highest = 0;
  for (int d : draws) {
    const float r = ofRandom(0, 768);
    ASSERT_EQ(r, ofRandomFromDraw(d, 0, 768));
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 768.0f);
    highest = r > highest ? r : highest;
  }
  // Whatever the C library's RAND_MAX, the draws spread over the range.
  EXPECT_GT(highest, 700.0f);
}

TEST(ofRandom, StartUpsAtDifferentMomentsSeedDifferently) {
  const unsigned first = ofMakeRandomSeed();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_NE(ofMakeRandomSeed(), first);
}

TEST(ofDist, RoundsEachStepToSinglePrecision) {
  struct Case {
    float x1, y1, x2, y2, expected;
  } cases[] = {
      {0, 0, 3, 4, 5},
      {612, 384, 512, 384, 100},
      {613, 384, 512, 384, 101},
      {512, 384, 512, 384, 0},
      {-100000, 0, 100000, 0, 200000},
      // With the squares and their sum in double (or hypotf): 624.270508.
      {0.1f, 30.96f, 517, 381, 624.270447f},
      // With every step in double: 320.702545.
      {572.68f, 551.98f, 638, 238, 320.702576f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ofDist(c.x1, c.y1, c.x2, c.y2), c.expected)
        << c.x1 << ", " << c.y1 << " to " << c.x2 << ", " << c.y2;
  }
}

TEST(ofMap, MapsWithoutClampingAndGuardsAnEmptyRange) {
  struct Case {
    float value, inMin, inMax, outMin, outMax;
    bool clamp;
    float expected;
  } cases[] = {
      {384, 0, 768, 0, 255, false, 127.5f},
      {767, 0, 768, 0, 255, false, 254.667969f},
      {1, 0, 7, 0, 255, false, 36.4285736f},  // in double, or (v - a) * 255 / 7: 36.4285698
      {-4, 0, 768, 0, 255, false, -1.328125f},
      {1000, 0, 768, 0, 255, false, 332.03125f},
      {1000, 0, 768, 0, 255, true, 255},
      {-4, 0, 768, 0, 255, true, 0},
      {5, 0, 0, 0, 255, false, 0},      // empty input range gives outputMin
      {5, 0, 1e-8f, 7, 255, false, 7},  // narrower than epsilon, not empty: outputMin
      {FLT_EPSILON / 2, 0, FLT_EPSILON, 7, 255, false, 131},  // epsilon wide: mapped
      {5, 10, 0, 0, 100, false, 50},                          // reversed input range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ofMap(c.value, c.inMin, c.inMax, c.outMin, c.outMax, c.clamp), c.expected)
        << c.value << " over " << c.inMin << ".." << c.inMax;
  }
}
