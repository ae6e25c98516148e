#pragma once

// Seeds the system generator from the current time and the process id.
void ofSeedRandom();
// Seeds the system generator with a fixed value.
void ofSeedRandom(int seed);

// The seed ofSeedRandom() uses: seconds ^ microseconds ^ process id.
unsigned int ofMakeRandomSeed();

// A float in [min(a, b), max(a, b)), from exactly one draw of rand().
float ofRandom(float a, float b);
// ofRandom(a, b) computed from a given rand() value; single precision.
float ofRandomFromDraw(int draw, float a, float b);

// Euclidean distance of (x1, y1) and (x2, y2), in single precision.
float ofDist(float x1, float y1, float x2, float y2);

// Maps value from [inputMin, inputMax] to [outputMin, outputMax]; an input
// range narrower than float epsilon gives outputMin. Clamps only if asked.
float ofMap(float value, float inputMin, float inputMax, float outputMin, float outputMax,
            bool clamp = false);

// Limits value to [min, max].
float ofClamp(float value, float min, float max);
