#pragma once
// The least of the main window that the shell needs until the computer list exists: one window,
// made on first activation, brought forward on activate and closed at shut-down. With a master
// password still locked, activate shows the password window instead.

#include "Client/Desktop/Sources/UI/HVWindow.h"
#include "RizuDuvadudova/YObject.h"

class YClassFactory;

class HVMainWindowController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVMainWindowController();
    ~HVMainWindowController() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass(YClassFactory* factory);
    // The class factory's shared controller, or null.
    static YSmartPtr<HVMainWindowController> sharedController();

    void activate();
    void terminate();
    // Null until the first activation.
    HVWindow* window() const { return window_; }

private:
    YSmartPtr<HVWindow> window_;
};
