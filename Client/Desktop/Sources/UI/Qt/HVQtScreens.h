#pragma once
// The screens as Qt knows them, main screen first, and the watch that turns Qt's screen signals
// (a screen added or removed, the primary one changed, a geometry or scale changed) into the
// application's screen-parameter change.

#include "Client/Desktop/Sources/UI/HVScreenGeometry.h"

class HVQtScreens {
public:
    static HVScreenGeometry geometry();
    // Connects the signals once per QApplication.
    static void watch();
};
