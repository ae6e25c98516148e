#pragma once

// Keeps the loaded GL driver (the Mesa *_dri.so) in memory until the process
// ends, so its allocations are still attributed to it when the leak checker
// runs at exit. Call once a context exists.
void keepGLDriverLoaded();
