/*
 * Calls ofAppWebWindow::translateKey directly, with no window made, and compares its results with
 * a table of key names and framework numbers.
 */
#include <gtest/gtest.h>

#include "ofAppWebWindow.h"

// The page's KeyboardEvent.key names in the framework's numbering.
TEST(WebTranslation, KeysInTheFrameworksNumbering) {
  // A single printable character stands for itself, so "F" is a letter, while "\x7f" is unknown.
  // Function keys must match whole and end at F12: "F1x" and "F13" are unknown, as are an empty
  // name and null.
  struct {
    const char* key;
    int of;
  } const cases[] = {
      {"Escape", OF_KEY_ESC},
      {"a", 'a'},
      {"Z", 'Z'},
      {"1", '1'},
      {" ", ' '},
      {"~", '~'},
      {"Enter", OF_KEY_RETURN},
      {"Tab", OF_KEY_TAB},
      {"Backspace", OF_KEY_BACKSPACE},
      {"Delete", OF_KEY_DEL},
      {"F1", OF_KEY_F1},
      {"F12", OF_KEY_F1 + 11},
      {"F13", OF_KEY_UNKNOWN},
      {"F", 'F'},
      {"F1x", OF_KEY_UNKNOWN},
      {"ArrowLeft", OF_KEY_LEFT},
      {"ArrowDown", OF_KEY_DOWN},
      {"PageUp", OF_KEY_PAGE_UP},
      {"Shift", OF_KEY_SHIFT},
      {"Meta", OF_KEY_SUPER},
      {"Dead", OF_KEY_UNKNOWN},
      {"\x7f", OF_KEY_UNKNOWN},
      {"", OF_KEY_UNKNOWN},
      {nullptr, OF_KEY_UNKNOWN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ofAppWebWindow::translateKey(c.key), c.of) << (c.key ? c.key : "null");
  }
}
