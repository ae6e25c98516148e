/*
 * Repeats iterate until it gives false, then returns finish's result.
 */
#include "ofLoopDriver.h"

int ofRunLoopInPlace(bool (*iterate)(void*), int (*finish)(void*), void* context) {
  while (iterate(context)) {
  }
  return finish(context);
}
