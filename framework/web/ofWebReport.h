#pragma once

// One report of the page, as its listeners (ofAppWebWindow.js) queue it for
// the next poll: they write each field by its name, in the layout that the
// page's window hands them at attach. The fields each kind uses:
//   Move             x, y: the pointer's position, device pixels
//   Button           button (the framework's numbering); pressed: down or up
//   Enter, Leave     the pointer came onto the canvas or left it
//   Scroll           x, y: steps
//   Key              keyName, keyCode; pressed: down or up; repeat
//   Resize           x, y: the canvas's size, device pixels
//   ContextRestored  the browser gave the WebGL context back (its loss is
//                    handed to the window at once, not queued)
struct ofWebReport {
  enum Kind : int {
    None = 0,
    Move,
    Button,
    Enter,
    Leave,
    Scroll,
    Key,
    Resize,
    ContextRestored,
  };
  double x = 0, y = 0;
  int kind = None;
  int button = 0;
  int pressed = 0;
  int repeat = 0;
  int keyCode = 0;  // KeyboardEvent.keyCode
  // KeyboardEvent.key: printable ASCII, or empty.
  char keyName[32] = {};
};
