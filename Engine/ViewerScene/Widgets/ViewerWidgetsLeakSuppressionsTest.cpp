// The widgets draw on Mesa, with text through fontconfig.
#include "Tests/Support/GraphicsLeakSuppressions.h"
