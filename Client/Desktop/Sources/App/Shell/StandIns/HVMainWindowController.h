#pragma once
// The least of the main window that the shell needs until the computer list exists: one window,
// made on first activation, brought forward on activate and closed at shut-down. With a master
// password still locked, activate shows the password window instead.

#include "Client/Desktop/Sources/UI/HVUIWindow.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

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
    // The connection state of the entry with the UID changed; the UIDs told so far, in order.
    void connectionStateChanged(const YString* uid);
    YMutableArray* changedConnectionStates() const { return changedStates_; }
    // Null until the first activation.
    HVUIWindow* window() const { return window_; }

private:
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<YMutableArray> changedStates_ = YMutableArray::array();
};
