/*
 * Random numbers from the C library's generator and small float helpers. ofRandom makes one rand()
 * call and leaves the arithmetic to ofRandomFromDraw, which depends on its arguments alone;
 * ofSeedRandom sets where the sequence starts.
 */
#include "ofMath.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "ofOs.h"

unsigned int ofMakeRandomSeed() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch - seconds);
  return static_cast<unsigned int>(seconds.count()) ^ static_cast<unsigned int>(micros.count()) ^
         ofOs::processId();
}

void ofSeedRandom() { std::srand(ofMakeRandomSeed()); }

void ofSeedRandom(int seed) { std::srand(static_cast<unsigned int>(seed)); }

float ofRandomFromDraw(int draw, float a, float b) {
  const float lo = a < b ? a : b;
  const float hi = a < b ? b : a;
  const float range = hi - lo;
  // The draws run from 0 to RAND_MAX: 2^31 - 1 with glibc, 2^15 - 1 with
  // Windows' C runtime. RAND_MAX + 1 rounds to that power of two as a float,
  // so the scale (2^-31 or 2^-15) and 1 - 2^-23 are exact.
  const float scale = 1.0f / (static_cast<float>(RAND_MAX) + 1.0f);
  const float belowOne = 1.0f - FLT_EPSILON;
  float t = static_cast<float>(draw) * range;
  t = t * scale;
  t = t + lo;
  // Keeps the top draw below hi: with glibc and the range 0 to 1, RAND_MAX rounds up to 2^31, t
  // reaches 1 and ends at 1 - 2^-23.
  t = t * belowOne;
  // For a draw of 0 between 5 and 10 that factor takes t just below 5, so lo is returned instead.
  return t > lo ? t : lo;
}

float ofRandom(float a, float b) { return ofRandomFromDraw(std::rand(), a, b); }

float ofDist(float x1, float y1, float x2, float y2) {
  const float dy = y1 - y2;
  const float dx = x1 - x2;
  const float dy2 = dy * dy;
  const float dx2 = dx * dx;
  const float sum = dy2 + dx2;
  return std::sqrt(sum);
}

float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp) {
  // Also keeps the division below from a zero divisor.
  if (std::fabs(inputMin - inputMax) < FLT_EPSILON) return outputMin;
  const float ratio = (value - inputMin) / (inputMax - inputMin);
  float result = (outputMax - outputMin) * ratio + outputMin;
  if (clamp) {
    // ofClamp needs its bounds in order. Mapping 2 from 0..1 to 10..0 gives -10, which is limited
    // to 0.
    if (outputMax < outputMin) {
      result = ofClamp(result, outputMax, outputMin);
    } else {
      result = ofClamp(result, outputMin, outputMax);
    }
  }
  return result;
}

float ofClamp(float value, float min, float max) {
  // A NaN value fails both tests and is returned as it is.
  return value < min ? min : (value > max ? max : value);
}
