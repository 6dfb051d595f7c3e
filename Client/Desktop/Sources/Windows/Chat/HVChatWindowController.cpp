/*
 * Joins the chat model to its window: it builds the views, passes chat events on to them, and
 * reports unread messages, links and closing to its delegate. Selection goes through the dialog
 * list, which calls back into dialogSelectedInDialogList and from there setSelectedDialog fills
 * the title and dialog views. Whether the window is key decides if a dialog counts as read and if
 * a new message needs attention. A chat asked for before its dialog exists is remembered and tried
 * again at each state update. The destructor undoes the registrations made in the constructor.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Engine/NetScanner/MHVChatDelegate.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVChatWindowController::kClassName = "HVChatWindowController";

namespace {

constexpr const char* kTag = "ChatWindow";
constexpr YSize kMinimumSize{600, 400};

// For log lines: a null dialog or uid becomes a printable text, since a null pointer must not
// reach %s.
const char* chatUIDText(const HVChatDialog* dialog)
{
    return dialog && dialog->chatUID() ? YUTF8OrEmpty(dialog->chatUID()) : "(null)";
}

// The name is put in after the lookup, so one translation key serves whatever the product name,
// and a translation may place it anywhere.
YSmartPtr<YString> withProduct(const char* text, const char* comment)
{
    return YLocalizedString(text, comment)->stringByReplacingOccurrencesOfString(YStr("%@"), YStr(kHVProductName));
}

} // namespace

// The order matters: the chat gets its delegate, then the bindings are made, then the views are
// built, and only then is the state applied, because chatDidUpdateState uses the search field, the
// list and the dialog view.
HVChatWindowController::HVChatWindowController(HVChatWindowControllerDelegate* delegate, MHVChatDelegate* chatDelegate,
                                               const YString* alertTitle, bool shouldShowWindowOnNewMessage, HVChatNotifier* notifier)
    : m_delegate(delegate), m_chatDelegate(chatDelegate), m_alertTitle(const_cast<YString*>(alertTitle)), m_notifier(notifier),
      m_shouldShowWindowOnNewMessage(shouldShowWindowOnNewMessage)
{
    m_window = YMake<HVUIWindow>(YRect{0, 0, 800, 600});
    m_window->setTitle(withProduct("%@ Chat", "[Mac] Chat - window title; product name"));

    // The chat's first state refresh (in setDelegate) comes before the bindings, so it does
    // not reach the controller: the controls keep their first state until the next one.
    m_chat = HVChat::shared();
    // Without a shared chat the controller makes one, so the other methods use m_chat without
    // testing it.
    if (!m_chat) m_chat = YMake<HVChat>();
    m_chat->setDelegate(chatDelegate);
    m_chat->onStateUpdated.addSynchronous(this, &HVChatWindowController::chatDidUpdateState);
    m_chat->onUnreadCountUpdated.addSynchronous(this, &HVChatWindowController::chatDidUpdateUnreadCount);
    m_chat->onTextMessage.addSynchronous(this, &HVChatWindowController::dialogDidReceiveTextMessage);

    m_titleView = YMake<HVChatDialogTitleView>();
    m_searchView = YMake<HVChatDialogListSearchView>();
    m_searchView->searchField()->setDelegate(this);
    m_dialogListViewController = YMake<HVChatDialogListViewController>();
    m_dialogListViewController->setChat(m_chat);
    m_dialogListViewController->setDelegate(this);
    m_dialogViewController = YMake<HVChatDialogViewController>();
    // The handler looks up m_delegate at the time of the click, so a missing delegate just means
    // the link is not opened.
    m_dialogViewController->setLinkHandler([this](const std::string& url) {
        if (m_delegate) m_delegate->chatWindowOpenLink(url);
    });
    m_dialogListViewController->updateDialogs();

    m_window->setDelegate(this);
    HVView* content = m_window->contentView();
    for (HVView* view : std::initializer_list<HVView*>{m_titleView, m_searchView, m_dialogListViewController->view(),
                                                      m_dialogViewController->dialogView()})
        content->addSubview(view);
    setupConstraints();
    if (m_notifier) m_notifier->onActionInvoked.addSynchronous(this, &HVChatWindowController::notificationActionInvoked);
    // The chat's state before the bindings (signed out: the text that says chat needs the cloud
    // account) shows from the start.
    chatDidUpdateState(m_chat.get());
}

// The chat and the notifier can outlive this object, so their callbacks are removed here;
// otherwise a later event would call into a destroyed controller. The views' and the window's
// delegate pointers are cleared for the same reason.
HVChatWindowController::~HVChatWindowController()
{
    YLog(kTag, this, kYLogLevelDebug, "dealloc.");
    m_chat->onStateUpdated.removeTarget(this);
    m_chat->onUnreadCountUpdated.removeTarget(this);
    m_chat->onTextMessage.removeTarget(this);
    m_chat->setDelegate(nullptr);
    if (m_notifier) m_notifier->onActionInvoked.removeTarget(this);
    m_searchView->searchField()->setDelegate(nullptr);
    m_dialogListViewController->setDelegate(nullptr);
    m_window->setDelegate(nullptr);
}

void* HVChatWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The 42-point band of search field (250 wide) and title, 1 point above the list (250 wide)
// and the dialog; 1-point gaps between the parts.
void HVChatWindowController::setupConstraints()
{
    // A content area of 800 by 600 gives a right column 549 wide and lower parts 557 high. The
    // clamps keep sizes from going negative; this runs again after each resize.
    YRect b = m_window->contentView()->bounds();
    double right = std::max(0.0, b.width - kListWidth - 1);
    double below = std::max(0.0, b.height - kBandHeight - 1);
    m_searchView->setFrame(YRect{0, b.height - kBandHeight, kListWidth, kBandHeight});
    m_titleView->setFrame(YRect{kListWidth + 1, b.height - kBandHeight, right, kBandHeight});
    m_dialogListViewController->view()->setFrame(YRect{0, 0, kListWidth, below});
    m_dialogViewController->dialogView()->setFrame(YRect{kListWidth + 1, 0, right, below});
}

// Null at zero or below, which the notifier takes as no label; 99 gives "99" and 100 gives "99+".
YSmartPtr<YString> HVChatWindowController::unreadLabel() const
{
    if (m_unreadCount <= 0) return nullptr;
    if (m_unreadCount > 99) return YStr("99+");
    return YString::stringWithFormat("%lld", m_unreadCount);
}

void HVChatWindowController::showWindow()
{
    // The first time on the main window's screen, wholly; later where the user left it.
    if (!m_placed) m_window->center();
    m_placed = true;
    m_window->makeKeyAndOrderFront();
}

void HVChatWindowController::openChatForMachineUID(const YString* machineUID)
{
    YLog(kTag, this, kYLogLevelDebug, "opening chat for machineUID: %s.", machineUID ? YUTF8OrEmpty(machineUID) : "(null)");
    YSmartPtr<HVChatDialog> dialog = m_chat->dialogForMachineUID(machineUID);
    if (dialog) {
        YLog(kTag, this, kYLogLevelDebug, "selecting dialog: %s.", chatUIDText(dialog));
        m_dialogListViewController->selectDialog(dialog);
        return;
    }
    YLog(kTag, this, kYLogLevelDebug, "no dialog for machineUID, make pending.");
    // Holds a single request: a later one without a dialog replaces it. chatDidUpdateState selects
    // the dialog once the chat knows it.
    m_pendingMachineUID = const_cast<YString*>(machineUID);
}

// Unlike the machine lookup, a miss here is dropped and not tried again.
void HVChatWindowController::openChatForUserID(const YString* userUID)
{
    YLog(kTag, this, kYLogLevelDebug, "opening chat for userID: %s.", userUID ? YUTF8OrEmpty(userUID) : "(null)");
    YSmartPtr<HVChatDialog> dialog = m_chat->dialogForUserID(userUID);
    if (!dialog) {
        YLog(kTag, this, kYLogLevelDebug, "no dialog for userID.");
        return;
    }
    YLog(kTag, this, kYLogLevelDebug, "selecting dialog: %s.", chatUIDText(dialog));
    m_dialogListViewController->selectDialog(dialog);
}

void HVChatWindowController::openFirstUnreadChat()
{
    YSmartPtr<HVChatDialog> dialog = m_chat->firstUnreadDialog();
    if (!dialog) return;
    YLog(kTag, this, kYLogLevelDebug, "selecting dialog: %s.", chatUIDText(dialog));
    m_dialogListViewController->selectDialog(dialog);
}

// Reached from the list's selection callback, and with null to empty the pane after sign-in. It
// does not change the list's own selection.
void HVChatWindowController::setSelectedDialog(HVChatDialog* dialog)
{
    if (dialog) {
        // While the window is not key the user may not be looking, so the dialog stays unread;
        // windowDidBecomeKey marks it later.
        if (m_windowKey) {
            dialog->setActive(true);
            dialog->markAllRead();
        }
        m_titleView->setTitle(dialog->title());
        m_titleView->setSubtitle(dialog->subtitle());
    } else {
        m_titleView->setTitle(YString::string());
        m_titleView->setSubtitle(YString::string());
    }
    m_dialogViewController->setDialog(dialog);
}

void HVChatWindowController::chatDidUpdateState(HVChat* chat)
{
    HVTextField* search = m_searchView->searchField();
    if (!chat->isLoggedIn()) {
        YLog(kTag, this, kYLogLevelDebug, "chat is not logged in, disabling controls.");
        search->setStringValue(YString::string());
        // The filter is cleared along with the field's text, so the list does not stay narrowed by
        // a search that is no longer displayed.
        m_dialogListViewController->setSearchString(nullptr);
        search->setEnabled(false);
        m_dialogViewController->showNotLoggedInLabel();
    } else {
        // The field's enabled flag doubles as the memory of the last login state. Disabled here
        // means the chat has just signed in, so the signed-out text is replaced by an empty pane;
        // on later updates the selection is left alone. The test must come before the field is
        // enabled.
        if (!search->isEnabled()) setSelectedDialog(nullptr);
        search->setEnabled(true);
    }
    // The list is refreshed before the pending chat is tried, so that a dialog that has just
    // appeared can be selected in it.
    m_dialogListViewController->updateDialogs();
    if (!m_pendingMachineUID) return;
    YLog(kTag, this, kYLogLevelDebug, "have pending machineUID: %s, checking.", YUTF8OrEmpty(m_pendingMachineUID));
    YSmartPtr<HVChatDialog> dialog = m_chat->dialogForMachineUID(m_pendingMachineUID);
    // Still unknown: the request is kept for the next state update and cleared only after a
    // selection.
    if (!dialog) return;
    YLog(kTag, this, kYLogLevelDebug, "selecting dialog: %s.", chatUIDText(dialog));
    m_dialogListViewController->selectDialog(dialog);
    m_pendingMachineUID = nullptr;
}

void HVChatWindowController::chatDidUpdateUnreadCount(HVChat*, long long count)
{
    // Stored so that updateBadge can send the same count again when the window is minimized or
    // restored; the delegate only learns whether there are unread messages.
    m_unreadCount = count;
    updateBadge();
    if (m_delegate) m_delegate->chatWindowDidChangeUnreadMessages(count > 0);
}

void HVChatWindowController::updateBadge()
{
    if (m_notifier) m_notifier->setUnreadCount(m_unreadCount, unreadLabel());
}

// A delegate that returns true has taken over the activation; otherwise, or without a delegate,
// the window is shown directly.
void HVChatWindowController::activate()
{
    if (m_delegate && m_delegate->chatWindowWantsActivation()) return;
    showWindow();
}

void HVChatWindowController::dialogDidReceiveTextMessage(HVChatDialog* dialog, YDictionary* description)
{
    YSmartPtr<YNumber> isNew = description->numberForKey(YStr(kMessageDescriptionIsNewKey));
    // A message without the flag counts as not new, so it neither opens the window nor posts a
    // notification.
    bool fresh = isNew && isNew->boolValue();
    YSmartPtr<YString> text = description->stringForKey(YStr(kMessageDescriptionTextKey));
    YSmartPtr<YString> from = description->stringForKey(YStr(kMessageDescriptionFromKey));
    YLog(kTag, this, kYLogLevelDebug, "didReceiveTextMessage: (isKeyWindow: %d, isNew: %d, shouldShowOnNew: %d).",
         m_windowKey ? 1 : 0, fresh ? 1 : 0, m_shouldShowWindowOnNewMessage ? 1 : 0);
    // Needs all three: the window not key, a new message, and a text. The setting then chooses
    // between bringing the window up at this dialog and a notification.
    if (!m_windowKey && fresh && text) {
        if (m_shouldShowWindowOnNewMessage) {
            YLog(kTag, this, kYLogLevelDebug, "activating app and focusing chat window.");
            activate();
            m_dialogListViewController->selectDialog(dialog);
        } else {
            postNotification(dialog, from, text);
        }
    }
    // Done for every message, including old ones and those arriving while the window is key.
    m_dialogListViewController->updateDialogs();
}

// Summary the alert title; body "Message from <sender>" over the text. A newer notification of
// the dialog takes the place of the older one.
void HVChatWindowController::postNotification(HVChatDialog* dialog, const YString* from, const YString* text)
{
    if (!m_notifier) return;
    YSmartPtr<YString> subtitle = YLocalizedString("Message from %@", "[Mac] Chat - user notification subtitle; cloud id (email)")
                                      ->stringByReplacingOccurrencesOfString(YStr("%@"), from ? from : YString::string().get());
    // The text goes in as an argument, not as part of the format, so percent signs typed by the
    // sender stay as they are. Sender "Ann" and text "Hi" give "Message from Ann", a line break
    // and "Hi". The caller has already ruled out a null text.
    YSmartPtr<YString> body = subtitle->stringByAppendingFormat("\n%s", YUTF8OrEmpty(text));
    YLog(kTag, this, kYLogLevelDebug, "posting user notification.");
    m_notifier->post(m_alertTitle, body, dialog ? dialog->chatUID() : nullptr);
}

void HVChatWindowController::notificationActionInvoked(YString* chatUID)
{
    YLog(kTag, this, kYLogLevelDebug, "didActivateNotification: (reason: %d).", 1);
    // Opening the chat from one notification clears the others too. Without a chatuid the window
    // still comes up, with the selection unchanged.
    if (m_notifier) m_notifier->closeAll();
    activate();
    if (chatUID) m_dialogListViewController->selectDialog(m_chat->dialogForChatUID(chatUID));
}

void HVChatWindowController::dialogSelectedInDialogList(HVChatDialog* dialog, HVChatDialogListViewController*)
{
    setSelectedDialog(dialog);
}

void HVChatWindowController::controlTextDidChange(HVTextField* field)
{
    // Filters the list at each edit, without waiting for the user to confirm.
    m_dialogListViewController->setSearchString(field->stringValue());
}

YSize HVChatWindowController::windowWillResizeToSize(HVUIWindow*, YSize proposed)
{
    // Each side is limited by itself: a proposed 500 by 700 becomes 600 by 700.
    return YSize{std::max(proposed.width, kMinimumSize.width), std::max(proposed.height, kMinimumSize.height)};
}

void HVChatWindowController::windowDidResize(HVUIWindow*)
{
    setupConstraints();
    // Comes after the frames are set, so the dialog view already has its new size.
    m_dialogViewController->windowDidResize();
}

// Catches up on what setSelectedDialog leaves undone while the window is not key: the selected
// dialog becomes active and its messages are marked read.
void HVChatWindowController::windowDidBecomeKey(HVUIWindow*)
{
    m_windowKey = true;
    YSmartPtr<HVChatDialog> dialog = m_chat->selectedDialog();
    if (!dialog) return;
    dialog->setActive(true);
    dialog->markAllRead();
}

// The dialog stays selected but is no longer active; from here on new messages lead to a
// notification or to the window being raised.
void HVChatWindowController::windowDidResignKey(HVUIWindow*)
{
    m_windowKey = false;
    if (YSmartPtr<HVChatDialog> dialog = m_chat->selectedDialog()) dialog->setActive(false);
}

void HVChatWindowController::windowDidMiniaturize(HVUIWindow*)
{
    updateBadge();
}

void HVChatWindowController::windowDidDeminiaturize(HVUIWindow*)
{
    updateBadge();
}

void HVChatWindowController::windowWillClose(HVUIWindow*)
{
    // Cleared here as well, so that a message arriving after the close is treated as one the user
    // has not seen, whether or not the window resigned key first.
    m_windowKey = false;
    if (m_delegate) m_delegate->chatWindowWillClose();
}
