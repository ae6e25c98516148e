#pragma once

// Seconds since an arbitrary fixed point, for deadlines.
double now();
void sleepFor(double seconds);
