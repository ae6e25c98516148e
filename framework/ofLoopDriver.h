#pragma once

// How a backend drives the frame loop: it calls iterate(context) until that
// returns false, then returns finish(context). A backend whose thread may
// not wait between frames (the browser) runs one iteration per frame of its
// own and gives the thread back in between.
using ofLoopDriver = int (*)(bool (*iterate)(void*), int (*finish)(void*), void* context);

// The plain driver: the iterations one after another on the calling thread,
// the buffer swap their only wait.
int ofRunLoopInPlace(bool (*iterate)(void*), int (*finish)(void*), void* context);
