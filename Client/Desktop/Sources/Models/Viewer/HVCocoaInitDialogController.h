#pragma once
// The bridge between a connection dialog's controller and its window: it holds the window
// controller (which points back at it without holding it) and passes messages one way and the
// window's answers, cancel and close the other.

#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"
#include "RizuDuvadudova/YObject.h"

class HVInitDialogController;
class RFBServerSettings;
class YDictionary;

class HVCocoaInitDialogController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The owner is not retained: it owns the bridge.
    HVCocoaInitDialogController(HVInitDialogController* owner, RFBServerSettings* settings);
    ~HVCocoaInitDialogController() override;
    void* cast(YClassName name) const override;

    // The window, or null when no window controller is registered.
    HVInitDialogWindowController* windowController() const { return window_; }

    // From the window.
    void dialogAction(YDictionary* answer);
    void cancel();
    void close();

private:
    HVInitDialogController* owner_ = nullptr;
    YSmartPtr<HVInitDialogWindowController> window_;
};
