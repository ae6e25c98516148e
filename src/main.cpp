#include "ofApp.h"
#include "ofMain.h"

int main() {
  ofSetupOpenGL(1024, 768, OF_WINDOW);
  // Value-initialised: the whole object is zero-filled before construction.
  ofRunApp(new ofApp());
  return 0;
}
