#pragma once
// What the updater's dialogs need of a window of the user-interface layer. Both updater windows
// have these; their own parts are in YUpdaterStatusWindow and YUpdaterInfoWindow.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YUpdaterWindow : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual void setWindowTitle(const YString* title) = 0;
    // Makes the window key and orders it to the front.
    virtual void bringForward() = 0;
    virtual void hide() = 0;
    virtual void center() = 0;

protected:
    YUpdaterWindow() = default;
};
