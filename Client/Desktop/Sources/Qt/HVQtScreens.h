#pragma once
// The screens as Qt knows them, main screen first, and the watch that turns Qt's screen signals
// (a screen added or removed, the primary one changed, a geometry or scale changed) into the
// application's screen-parameter change.

#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"

class QScreen;
class QWidget;

class HVQtScreens {
public:
    static HVScreenGeometry geometry();
    // Connects the signals once per QApplication.
    static void watch();
    // The screen that holds most of the application's shown main window (the key window, or the
    // window a sheet is over); the primary screen without one.
    static QScreen* mainWindowScreen();
    // A dialog without a parent window opens over the main window, on its screen (Qt would pick
    // the screen under the pointer): the main window becomes its transient parent. Before the
    // dialog shows; nothing happens without a shown main window.
    static void placeOverMainWindow(QWidget* dialog);
};
