/*
 * Unpacks a queued report into the matching ofWindowInput call, or returns false to leave the
 * report to the caller.
 */
#include "ofWindowReport.h"

#include "ofWindowInput.h"

bool ofDeliverReport(ofWindowInput& input, const ofWindowReport& r) {
  switch (r.kind) {
    case ofWindowReport::Move: input.cursorMoved(r.x, r.y); return true;
    case ofWindowReport::Button: input.mouseButton(r.button, r.pressed != 0); return true;
    case ofWindowReport::Enter: input.cursorEntered(r.pressed != 0); return true;
    case ofWindowReport::Scroll: input.scrolled(r.x, r.y); return true;
    case ofWindowReport::Key:
      // The report has no scancode field, so 0 is passed.
      input.key(r.key, r.keyCode, 0, r.pressed != 0, r.repeat != 0);
      return true;
    default: return false;
  }
}
