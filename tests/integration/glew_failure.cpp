// Preloaded into the program, this stands in for GLEW's loader and fails as
// it does when the context reports no GL version. Test-only: the program
// itself is unchanged.
#include <GL/glew.h>

extern "C" GLenum GLEWAPIENTRY glewInit() { return GLEW_ERROR_NO_GL_VERSION; }
