#pragma once
// The window class of every viewer window: others find viewer windows among the application's
// windows by its class name ("HVViewerWindow"), as the preferences do to merge them into tabs
// and the shell does to ask them before quitting.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVViewerWindow : public HVUIWindow {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVViewerWindow(YRect contentRect) : HVUIWindow(contentRect) {}
    void* cast(YClassName name) const override;
};
