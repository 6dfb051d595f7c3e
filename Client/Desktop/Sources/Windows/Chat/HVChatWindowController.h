#pragma once
// The chat window: the dialog list with its search field on the left, the selected
// conversation on the right, the title band above. It gives the chat model its transport,
// mirrors the chat's state in the controls, shows the unread total, turns new messages into
// desktop notifications (or brings the window forward), and keeps the selected dialog active
// while the window is key. Closing the window keeps the controller; it shows again on request.

#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogListSearchView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogListViewController.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogTitleView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogViewController.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatNotifier.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowControllerDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVChat;
class MHVChatDelegate;

class HVChatWindowController : public YObject,
                               public HVWindowDelegate,
                               public HVTextFieldDelegate,
                               public HVChatDialogListViewControllerDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kBandHeight = 42;
    static constexpr double kListWidth = 250;

    // The delegate is not retained (the main window owns both); the notifier may be null.
    HVChatWindowController(HVChatWindowControllerDelegate* delegate, MHVChatDelegate* chatDelegate,
                           const YString* alertTitle, bool shouldShowWindowOnNewMessage, HVChatNotifier* notifier);
    ~HVChatWindowController() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    HVChat* chat() const { return m_chat.get(); }
    HVChatDialogTitleView* titleView() const { return m_titleView.get(); }
    HVChatDialogListSearchView* searchView() const { return m_searchView.get(); }
    HVChatDialogListViewController* dialogListViewController() const { return m_dialogListViewController.get(); }
    HVChatDialogViewController* dialogViewController() const { return m_dialogViewController.get(); }
    // What the launcher and the tray show: null, "1" to "99", or "99+".
    YSmartPtr<YString> unreadLabel() const;
    bool isWindowKey() const { return m_windowKey; }

    void setShouldShowWindowOnNewMessage(bool show) { m_shouldShowWindowOnNewMessage = show; }
    // Select a dialog; the caller brings the window forward itself.
    void openChatForMachineUID(const YString* machineUID);
    void openChatForUserID(const YString* userUID);
    void openFirstUnreadChat();
    // Shows the window in front and makes it key.
    void showWindow();

    void chatDidUpdateState(HVChat* chat);
    void chatDidUpdateUnreadCount(HVChat* chat, long long count);
    void dialogDidReceiveTextMessage(HVChatDialog* dialog, YDictionary* description);
    void notificationActionInvoked(YString* chatUID);

    void dialogSelectedInDialogList(HVChatDialog* dialog, HVChatDialogListViewController* list) override;
    void controlTextDidChange(HVTextField* field) override;
    YSize windowWillResizeToSize(HVUIWindow* window, YSize proposed) override;
    void windowDidResize(HVUIWindow* window) override;
    void windowDidBecomeKey(HVUIWindow* window) override;
    void windowDidResignKey(HVUIWindow* window) override;
    void windowDidMiniaturize(HVUIWindow* window) override;
    void windowDidDeminiaturize(HVUIWindow* window) override;
    void windowWillClose(HVUIWindow* window) override;

private:
    void setSelectedDialog(HVChatDialog* dialog);
    void updateBadge();
    void activate();
    void postNotification(HVChatDialog* dialog, const YString* from, const YString* text);
    void setupConstraints();

    HVChatWindowControllerDelegate* m_delegate;
    YSmartPtr<MHVChatDelegate> m_chatDelegate;
    YSmartPtr<YString> m_alertTitle;
    YSmartPtr<HVChat> m_chat;
    bool m_placed = false;
    YSmartPtr<HVUIWindow> m_window;
    YSmartPtr<HVChatDialogTitleView> m_titleView;
    YSmartPtr<HVChatDialogListSearchView> m_searchView;
    YSmartPtr<HVChatDialogListViewController> m_dialogListViewController;
    YSmartPtr<HVChatDialogViewController> m_dialogViewController;
    YSmartPtr<HVChatNotifier> m_notifier;
    long long m_unreadCount = 0;
    YSmartPtr<YString> m_pendingMachineUID;
    bool m_shouldShowWindowOnNewMessage;
    bool m_windowKey = false;
};
