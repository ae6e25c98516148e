#include "ofPlatform.h"

// The desktop's loop driver (Linux, Windows, macOS): iterations one after
// another on the main thread; vertical sync in the swap paces them.
int ofPlatform::runLoop(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  while (iterate(context)) {
  }
  return finish(context);
}
