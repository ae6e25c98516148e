/*
 * Draws rectangles through the framework's drawing functions and its GL renderer, then reads
 * pixels back to check blending, colour limits, placement, clipping, clearing and batching. The
 * suite creates one window and one framebuffer object, which stays bound so that drawing and
 * reading use the same storage. Before each test, SetUp resets the renderer state and begins a
 * frame; a test that needs a clean picture midway calls beginFrame again. Reading goes through
 * helpers that flush the renderer before asking GL for pixels.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "GLDriver.h"
#include "XvfbServer.h"
#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"

namespace {
constexpr int W = 1024;
constexpr int H = 768;

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// GoogleTest prints a Pixel through this when an EXPECT_EQ on one fails.
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// One hidden window for the whole binary; every test draws into a
// single-sample framebuffer object of W x H so that read-back sees exactly
// the blended value of each pixel (not one multisample).
class GLRenderer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    window = std::make_shared<ofAppGLFWWindow>();
    ofGLWindowSettings settings;
    ok = ofSetupWindow(window, settings);
    if (!ok) return;
    keepGLDriverLoaded();
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glGenRenderbuffersEXT(2, rb);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb[0]);
    // Eight bits per channel, alpha included, so the bytes read back are the stored values without
    // conversion.
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, W, H);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 rb[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, W, H);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 rb[1]);
    ok = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  }
  static void TearDownTestSuite() { ofExitCallback(); }

  void SetUp() override {
    ASSERT_TRUE(ok) << "no GL window or framebuffer object";
    // The cast is unchecked: it relies on the window's renderer being an ofGLRenderer.
    r = static_cast<ofGLRenderer*>(ofGetCurrentRenderer());
    r->setupGraphicDefaults();
    // Tests run in one process share the renderer, so a rectangle mode or background set by one
    // would otherwise carry over into the next.
    r->setRectMode(OF_RECTMODE_CORNER);
    ofBackground(0, 255);
    beginFrame();
  }

  // What the frame loop does before the application draws.
  void beginFrame() {
    r->viewport(W, H);
    r->clearToBackground();
    r->setupScreen(W, H);
  }

  // Pixel (x, y) with y counted from the top.
  Pixel at(int x, int y) {
    // Rectangles still held in the batch must reach GL first, or the read would miss them.
    r->flush();
    unsigned char p[4];
    // GL counts rows from the bottom: y = 0 reads row 767, and y = 767 reads row 0.
    glReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  std::vector<unsigned char> frame() {
    r->flush();
    // Rows stay in GL's order, bottom first, which is enough for comparing two whole frames.
    std::vector<unsigned char> p(W * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  bool lit(int x, int y) {
    // Alpha is left out because the cleared background is opaque: black there still has alpha 255.
    const Pixel p = at(x, y);
    return p.r || p.g || p.b;
  }

  static std::shared_ptr<ofAppGLFWWindow> window;
  static GLuint fbo;
  static GLuint rb[2];
  static bool ok;
  ofGLRenderer* r = nullptr;
};

std::shared_ptr<ofAppGLFWWindow> GLRenderer::window;
GLuint GLRenderer::fbo = 0;
GLuint GLRenderer::rb[2] = {0, 0};
bool GLRenderer::ok = false;

// One blending step of 8-bit channels: each product rounded on its own.
int blend(int c, int v) {
  // Alpha 10 weighs the new colour by 10/255 and the old value by 245/255. For c = 255, the first
  // layer over 0 gives 10 + 0 = 10; the second gives 10 + round(9.6) = 20.
  return static_cast<int>(std::lround(c * 10 / 255.0)) +
         static_cast<int>(std::lround(v * 245 / 255.0));
}
}  // namespace

TEST_F(GLRenderer, LayersBlendTowardTheSquareColour) {
  struct Case {
    int r, b;
  } cases[] = {{0, 0}, {255, 255}, {127, 127}, {254, 254}, {63, 200}};
  for (const Case& c : cases) {
    beginFrame();
    ofSetColor(c.r, 255, c.b, 10);
    ofDrawRectangle(100, 100, 50, 50);  // one layer
    ofDrawRectangle(300, 100, 50, 50);  // two layers
    ofDrawRectangle(300, 100, 50, 50);
    const Pixel one = at(120, 120);
    EXPECT_NEAR(one.r, blend(c.r, 0), 1) << c.r;
    EXPECT_NEAR(one.g, 10, 1);
    EXPECT_NEAR(one.b, blend(c.b, 0), 1) << c.b;
    const Pixel two = at(320, 120);
    // The second layer is predicted from the first as read back, so a rounding difference of 1
    // there does not add to this tolerance.
    EXPECT_NEAR(two.g, blend(255, one.g), 1);
    EXPECT_NEAR(two.r, blend(c.r, one.r), 1);
    EXPECT_NEAR(two.b, blend(c.b, one.b), 1);
    EXPECT_GT(two.g, one.g);
  }
}

TEST_F(GLRenderer, ComponentsOutsideTheRangeDrawAsTheirLimits) {
  // Alpha 255 replaces the black beneath, so exact values can be expected. Wrapping to 8 bits
  // instead of clamping would show: -50 would become 206 and 300 would become 44.
  ofSetColor(-50, 300, 0, 255);
  ofDrawRectangle(10, 10, 20, 20);
  const Pixel p = at(20, 20);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 0);
}

TEST_F(GLRenderer, RectangleModePlacesTheSquareWithYGrowingDownward) {
  struct Case {
    ofRectMode mode;
    int left, top;  // first covered column and row
  } cases[] = {{OF_RECTMODE_CORNER, 100, 50}, {OF_RECTMODE_CENTER, 90, 45}};
  for (const Case& c : cases) {
    beginFrame();
    r->setRectMode(c.mode);
    ofSetColor(255, 255, 255, 255);
    ofDrawRectangle(100, 50, 20, 10);
    // The last covered pixel is size - 1 past the first: in corner mode columns 100 to 119 and
    // rows 50 to 59, in centre mode 90 to 109 and 45 to 54.
    const int right = c.left + 19, bottom = c.top + 9;
    EXPECT_TRUE(lit(c.left, c.top)) << c.mode;
    EXPECT_TRUE(lit(right, bottom)) << c.mode;
    EXPECT_FALSE(lit(c.left - 1, c.top)) << c.mode;
    EXPECT_FALSE(lit(right + 1, c.top)) << c.mode;
    EXPECT_FALSE(lit(c.left, c.top - 1)) << c.mode;
    EXPECT_FALSE(lit(c.left, bottom + 1)) << c.mode;
  }
}

TEST_F(GLRenderer, SquaresAcrossAnEdgeAreClippedAndOnesOutsideDrawNothing) {
  r->setRectMode(OF_RECTMODE_CENTER);
  ofSetColor(255, 255, 255, 255);
  // Centred on the origin, it spans -20 to 20, so pixel 19 is the last one lit and 20 the first
  // dark one.
  ofDrawRectangle(0, 0, 40, 40);       // a quarter visible
  ofDrawRectangle(W, H, 40, 40);       // a quarter visible at the far corner
  ofDrawRectangle(-100, 300, 50, 50);  // wholly outside
  ofDrawRectangle(W + 100, 300, 50, 50);
  EXPECT_TRUE(lit(0, 0));
  EXPECT_TRUE(lit(19, 19));
  EXPECT_FALSE(lit(20, 20));
  EXPECT_TRUE(lit(W - 1, H - 1));
  EXPECT_TRUE(lit(W - 20, H - 20));
  EXPECT_FALSE(lit(W - 21, H - 21));
  EXPECT_FALSE(lit(0, 300));
  EXPECT_FALSE(lit(W - 1, 300));
  // Nothing wraps around to the opposite edges.
  EXPECT_FALSE(lit(W - 1, 0));
  EXPECT_FALSE(lit(0, H - 1));
}

TEST_F(GLRenderer, EachFrameStartsFromTheBackgroundColour) {
  ofSetColor(255, 255, 255, 255);
  ofDrawRectangle(10, 10, 100, 100);
  ASSERT_TRUE(lit(50, 50));
  beginFrame();
  EXPECT_EQ(at(50, 50), (Pixel{0, 0, 0, 255})) << "opaque black, every channel";
  ofBackground(200, 120, 40);  // clears at once with the new colour
  EXPECT_EQ(at(50, 50), (Pixel{200, 120, 40, 255}));
  // Covers the probed pixel with white again, so the next check passes only if beginFrame clears
  // it.
  ofDrawRectangle(10, 10, 100, 100);
  beginFrame();  // and every frame after it
  EXPECT_EQ(at(50, 50), (Pixel{200, 120, 40, 255}));
}

// The batched path must give the pixels of drawing each rectangle as its
// own triangle fan, at once, in call order.
TEST_F(GLRenderer, BatchedRectanglesMatchOneFanPerRectangle) {
  r->setRectMode(OF_RECTMODE_CENTER);
  std::srand(5);
  float x[1500], y[1500], s[1500];
  for (int i = 0; i < 1500; ++i) {
    // Centres lie up to 100 pixels outside the window and sides run from 50 to just under 450,
    // with fractions, so squares overlap, cross edges and cover pixels partly.
    x[i] = std::rand() % (W + 200) - 100 + (std::rand() % 100) / 100.0f;
    y[i] = std::rand() % (H + 200) - 100 + (std::rand() % 100) / 100.0f;
    s[i] = 50 + (std::rand() % 40000) / 100.0f;
  }
  ofSetColor(127, 255, 31, 10);
  for (int i = 0; i < 1500; ++i) ofDrawRectangle(x[i], y[i], s[i], s[i]);
  const std::vector<unsigned char> batched = frame();

  beginFrame();
  glColor4f(127 / 255.0f, 1.0f, 31 / 255.0f, 10 / 255.0f);
  for (int i = 0; i < 1500; ++i) {
    ofPoint2 c[4];
    // Uses the framework's own corner calculation, so the comparison is about how the rectangles
    // are submitted and not where their corners fall.
    ofRectangleCorners(OF_RECTMODE_CENTER, x[i], y[i], s[i], s[i], c);
    glBegin(GL_TRIANGLE_FAN);
    for (const ofPoint2& p : c) glVertex3f(p.x, p.y, 0);
    glEnd();
  }
  const std::vector<unsigned char> fans = frame();
  EXPECT_TRUE(batched == fans) << "batched drawing changed pixels";
  // Guards against two equal but empty frames passing the comparison.
  EXPECT_TRUE(lit(W / 2, H / 2));
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of the environment and sets it up before the first suite, hence
  // before SetUpTestSuite opens the window.
  testing::AddGlobalTestEnvironment(makeXvfbEnvironment());
  return RUN_ALL_TESTS();
}
