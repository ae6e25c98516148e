#pragma once

class ofWindowInput;

// One report of a window system, as a backend queues it for its next poll:
// the page's listeners write it (in this layout, which the page's window
// hands them by name), the tests' scripted window queues it.
struct ofWindowReport {
  enum Kind : int {
    None = 0,
    Move,             // the pointer moved to (x, y), screen units
    Button,           // button went down (pressed) or up
    Enter,            // the pointer entered (pressed) or left
    Scroll,           // x, y steps
    Key,              // key (and keyCode) went down (pressed) or up; repeat
    Resize,           // the window's size x, y in screen units
    Framebuffer,      // the framebuffer's size x, y in pixels
    Iconify,          // minimised (pressed) or restored
    CloseRequest,     // the close button
    ContextRestored,  // the browser gave the GL context back
  };
  double x = 0, y = 0;
  int kind = None;
  int button = 0;  // the framework's numbering
  int pressed = 0;
  int repeat = 0;
  int key = 0;      // the framework's key code
  int keyCode = 0;  // the window system's own
  // The page's name of the key (KeyboardEvent.key): printable ASCII, or empty.
  char keyName[32] = {};
};

// Delivers a report that needs nothing of the backend (motion, buttons,
// entering, scrolling, keys) to input; false for the other kinds, which the
// backend delivers itself.
bool ofDeliverReport(ofWindowInput& input, const ofWindowReport& report);
