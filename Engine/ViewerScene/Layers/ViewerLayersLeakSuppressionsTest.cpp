// The viewer layers draw on Mesa, with text labels in the renderer's scene.
#include "Tests/Support/GraphicsLeakSuppressions.h"
