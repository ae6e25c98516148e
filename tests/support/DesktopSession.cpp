/*
 * Maps each way of hiding a window to a string literal.
 */
#include "DesktopSession.h"

const char* hidingName(DesktopSession::Hiding how) {
  switch (how) {
    case DesktopSession::Hiding::Minimised: return "Minimised";
    case DesktopSession::Hiding::OtherWorkspace: return "OtherWorkspace";
    case DesktopSession::Hiding::Scratchpad: return "Scratchpad";
  }
  // Reached only when the value matches no enumerator.
  return "";
}
