#include "ofWebGLRenderer.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <string>

#include "ofLog.h"

namespace {
const char* const logModule = "ofWebGLRenderer";

// Pixel coordinates (origin top-left, y down) to clip space, as glOrtho(0,
// w, h, 0, -1, 1) maps them on the desktop.
const char* const vertexShader = R"(
attribute vec2 position;
attribute vec4 color;
uniform vec2 viewSize;
varying vec4 vColor;
void main() {
  gl_Position = vec4(position.x * 2.0 / viewSize.x - 1.0, 1.0 - position.y * 2.0 / viewSize.y,
                     0.0, 1.0);
  vColor = color;
}
)";

const char* const fragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 vColor;
void main() { gl_FragColor = vColor; }
)";

constexpr GLuint positionAttribute = 0;
constexpr GLuint colorAttribute = 1;

// A context lost on the way fails every step; that is not ours to report.
bool contextLostNow() {
  return emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context());
}

// Whether the shader or program `object` reached `status`. Where it did not
// and the context is still there, the log line says why, after `failure`.
bool reached(GLuint object, GLenum status, void (*getStatus)(GLuint, GLenum, GLint*),
             void (*getInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*), const char* failure) {
  GLint ok = GL_FALSE;
  getStatus(object, status, &ok);
  if (ok == GL_TRUE) return true;
  if (!contextLostNow()) {
    char info[512] = {};
    getInfoLog(object, sizeof info, nullptr, info);
    ofLog(OF_LOG_ERROR, logModule, std::string(failure) + info);
  }
  return false;
}

// The compile's result is asked for only when the link fails: each question
// waits for the browser's GPU process, which at the start is still setting
// the context up.
GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}
}  // namespace

bool ofWebGLRenderer::createProgram() {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexShader);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentShader);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glBindAttribLocation(program_, positionAttribute, "position");
  glBindAttribLocation(program_, colorAttribute, "color");
  glLinkProgram(program_);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    reached(vs, GL_COMPILE_STATUS, &glGetShaderiv, &glGetShaderInfoLog,
            "couldn't compile the vertex shader: ");
    reached(fs, GL_COMPILE_STATUS, &glGetShaderiv, &glGetShaderInfoLog,
            "couldn't compile the fragment shader: ");
    reached(program_, GL_LINK_STATUS, &glGetProgramiv, &glGetProgramInfoLog,
            "couldn't link the shaders: ");
  }
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (linked != GL_TRUE) return false;
  viewSizeLocation_ = glGetUniformLocation(program_, "viewSize");
  glGenBuffers(1, &buffer_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, ofRectangleBatch::maxVertices * sizeof(ofRectangleBatch::Vertex),
               nullptr, GL_DYNAMIC_DRAW);
  return true;
}

void ofWebGLRenderer::contextLost() {
  lost_ = true;
  discardBatch();
  glDeleteBuffers(1, &buffer_);
  glDeleteProgram(program_);
  buffer_ = 0;
  program_ = 0;
  viewSizeLocation_ = -1;
}

bool ofWebGLRenderer::contextRestored() {
  if (!createProgram()) return false;
  applyState();
  lost_ = false;
  return true;
}

void ofWebGLRenderer::setupGraphicDefaults() {
  applyState();
  resetDrawing();
}

void ofWebGLRenderer::applyState() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(positionAttribute);
  glEnableVertexAttribArray(colorAttribute);
  using Vertex = ofRectangleBatch::Vertex;
  glVertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(colorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
}

void ofWebGLRenderer::viewport(int width, int height) {
  if (lost_) return;
  flush();
  glViewport(0, 0, width > 0 ? width : 0, height > 0 ? height : 0);
}

void ofWebGLRenderer::setupScreen(int width, int height) {
  if (lost_) return;
  flush();
  // An empty drawing area has no view to build.
  if (width > 0 && height > 0) {
    glUniform2f(viewSizeLocation_, static_cast<float>(width), static_cast<float>(height));
  }
}

void ofWebGLRenderer::clear(float r, float g, float b, float a) {
  if (lost_) return;
  flush();
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// While the context is lost the batch is dropped: nothing reaches GL.
void ofWebGLRenderer::drawBatch(const ofRectangleBatch& batch) {
  if (lost_) return;
  glBufferSubData(GL_ARRAY_BUFFER, 0, batch.count() * sizeof(ofRectangleBatch::Vertex),
                  batch.vertices());
  glDrawArrays(GL_TRIANGLES, 0, batch.count());
}
