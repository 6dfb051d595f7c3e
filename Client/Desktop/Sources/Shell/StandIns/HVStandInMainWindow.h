#pragma once
// The least of the main window that the shell's own tests need: one window, made on first
// activation, brought forward on activate and closed at shut-down. With a master password still
// locked, activate shows the password window instead. The program links the real main window,
// which comes first among the implementations.

#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YClassFactory;

class HVStandInMainWindow : public YObject, public MHVMainWindow {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    HVStandInMainWindow();
    ~HVStandInMainWindow() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass(YClassFactory* factory);
    // The class factory's shared main window when it is this stand-in, or null.
    static YSmartPtr<HVStandInMainWindow> shared();

    void activate() override;
    void terminate() override;
    // The connection state of the entry with the UID changed; the UIDs told so far, in order.
    void connectionStateChanged(const YString* uid) override;
    void reloadRecentConnections() override {}
    // What a test sets for hasUnreadChats; showFirstUnreadChat counts its calls (no window).
    bool unreadChats = false;
    int firstUnreadChatShown = 0;
    bool hasUnreadChats() override { return unreadChats; }
    void showFirstUnreadChat() override { ++firstUnreadChatShown; }
    YMutableArray* changedConnectionStates() const { return changedStates_; }
    // Null until the first activation.
    HVUIWindow* window() const { return window_; }

private:
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<YMutableArray> changedStates_ = YMutableArray::array();
};
