#pragma once

// Window modes accepted by ofSetupOpenGL.
enum ofWindowMode { OF_WINDOW = 0, OF_FULLSCREEN = 1, OF_GAME_MODE = 2 };

// How ofDrawRectangle reads its position: the top-left corner or the centre.
enum ofRectMode { OF_RECTMODE_CORNER = 0, OF_RECTMODE_CENTER = 1 };

// Blend modes; only alpha blending is used by this framework.
enum ofBlendMode { OF_BLENDMODE_DISABLED = 0, OF_BLENDMODE_ALPHA = 1 };

// Mouse buttons in the framework's numbering.
constexpr int OF_MOUSE_BUTTON_LEFT = 0;
constexpr int OF_MOUSE_BUTTON_MIDDLE = 1;
constexpr int OF_MOUSE_BUTTON_RIGHT = 2;

// Key codes: printable keys are their ASCII value; the rest follow.
constexpr int OF_KEY_BACKSPACE = 8;
constexpr int OF_KEY_TAB = 9;
constexpr int OF_KEY_RETURN = 13;
constexpr int OF_KEY_ESC = 27;
constexpr int OF_KEY_DEL = 127;
constexpr int OF_KEY_F1 = 0x101;  // F1 to F12 are consecutive
constexpr int OF_KEY_LEFT = 0x164;
constexpr int OF_KEY_UP = 0x165;
constexpr int OF_KEY_RIGHT = 0x166;
constexpr int OF_KEY_DOWN = 0x167;
constexpr int OF_KEY_PAGE_UP = 0x168;
constexpr int OF_KEY_PAGE_DOWN = 0x169;
constexpr int OF_KEY_HOME = 0x16A;
constexpr int OF_KEY_END = 0x16B;
constexpr int OF_KEY_INSERT = 0x16C;
constexpr int OF_KEY_SHIFT = 0x1;
constexpr int OF_KEY_CONTROL = 0x200;
constexpr int OF_KEY_ALT = 0x400;
constexpr int OF_KEY_SUPER = 0x1000;
constexpr int OF_KEY_UNKNOWN = 0;
