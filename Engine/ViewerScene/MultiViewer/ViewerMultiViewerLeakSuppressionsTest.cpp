// The multi-viewer scene draws on Mesa, with text labels in its items.
#include "Tests/Support/GraphicsLeakSuppressions.h"
