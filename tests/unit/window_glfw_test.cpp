/*
 * Calls ofAppGLFWWindow's two translation functions directly, with no window made, and compares
 * their results with tables of GLFW numbers and the framework's.
 */
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <utility>

#include "ofAppGLFWWindow.h"

// The GLFW backend's key and button numbers in the framework's numbering.
TEST(GLFWTranslation, KeysInTheFrameworksNumbering) {
  // Shift decides a letter's case (A gives 'a', Z with Shift gives 'Z') but leaves Escape at 27.
  // Both Enter keys share one number, and F12 lies 11 above F1.
  struct {
    int glfwKey, mods, key;
  } const cases[] = {
      {GLFW_KEY_ESCAPE, 0, 27},
      {GLFW_KEY_ESCAPE, GLFW_MOD_SHIFT, 27},
      {GLFW_KEY_A, 0, 'a'},
      {GLFW_KEY_Z, GLFW_MOD_SHIFT, 'Z'},
      {GLFW_KEY_1, 0, '1'},
      {GLFW_KEY_SPACE, 0, ' '},
      {GLFW_KEY_ENTER, 0, OF_KEY_RETURN},
      {GLFW_KEY_KP_ENTER, 0, OF_KEY_RETURN},
      {GLFW_KEY_F1, 0, OF_KEY_F1},
      {GLFW_KEY_F12, 0, OF_KEY_F1 + 11},
      {GLFW_KEY_LEFT, 0, OF_KEY_LEFT},
      {GLFW_KEY_UNKNOWN, 0, OF_KEY_UNKNOWN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ofAppGLFWWindow::translateKey(c.glfwKey, c.mods), c.key)
        << c.glfwKey << " mods " << c.mods;
  }
}

// GLFW numbers left, right, middle 0, 1, 2; the framework left, middle, right.
static_assert(GLFW_MOUSE_BUTTON_LEFT == 0 && GLFW_MOUSE_BUTTON_RIGHT == 1 &&
              GLFW_MOUSE_BUTTON_MIDDLE == 2 && GLFW_MOUSE_BUTTON_LAST == 7);

// Only 1 and 2 trade places; 3 and 7 stay as they are. The bare numbers stand on the assertion
// above.
TEST(GLFWTranslation, ButtonsInTheFrameworksNumbering) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 7}};
  for (const auto& [glfw, of] : cases) {
    EXPECT_EQ(ofAppGLFWWindow::translateButton(glfw), of) << glfw;
  }
}
