#pragma once
// The updater's status window (checking, errors, up to date, download progress, ready to
// update): a title, a progress bar, a size text and two buttons. The window reports its buttons
// and its closing to the dialog controller.

#include "ZoduDideruz/AppServices/Updater/YUpdaterWindow.h"

enum class YUpdaterStatusAction { Cancel, Update };

enum class YUpdaterProgressBar {
    Hidden,
    // Shown, animating.
    Indeterminate,
    // Showing the value; shown or hidden as it was.
    Determinate,
};

class YUpdaterStatusWindow : public YUpdaterWindow {
public:
    virtual void setTitle(const YString* text) = 0;
    // Null hides the button; its action is always Cancel.
    virtual void setLeftButton(const YString* title) = 0;
    virtual void setRightButton(const YString* title, YUpdaterStatusAction action) = 0;
    virtual void setProgressBar(YUpdaterProgressBar mode) = 0;
    // Percent, 0 to 100.
    virtual void setProgressValue(double percent) = 0;
    // Null hides the size text.
    virtual void setSizeText(const YString* text) = 0;
};
