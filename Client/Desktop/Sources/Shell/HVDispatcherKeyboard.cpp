// The focused session and the keyboard: at most one session has the keyboard, the one whose
// viewer window the user works in. The dispatcher keeps it, turns the keyboard lock on while a
// session in the raw mode with all shortcuts has it, and routes the keys the application object
// intercepts: presses to the focused session, releases of modifiers and Caps Lock to every
// session, so that no remote computer keeps a key held. No line here names a key.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVEventsHelper.h"
#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

const char* const kHVDispatcherKeyboardTag = "Dispatcher";

} // namespace

void HVDispatcher::unfocusFocused()
{
    if (!focused_) return;
    HVConnection* record = focused_;
    focused_ = nullptr;
    record->unfocus();
}

void HVDispatcher::forgetFocus(const HVConnection* connection)
{
    if (focused_ == connection) focused_ = nullptr;
}

void HVDispatcher::setFocusedConnection(HVConnection* connection)
{
    unfocusFocused();
    focused_ = connection;
    if (focused_) focused_->focus();
}

void HVDispatcher::connectionFocused(HVServerConnection* serverConnection)
{
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "connection focused.");
    HVConnection* record = connectionForServerConnection(serverConnection);
    setFocusedConnection(record);
    // A session no longer in the list only clears the focus: a lock taken for it would stay on.
    if (!record) return;
    YSmartPtr<HVEventsHelper> helper = HVEventsHelper::instance();
    serverConnection->changeCapsLockState(false, helper && helper->isCapsLockOn(), false);
    if (serverConnection->keyboardMode() == HVServerConnection::kKeyboardModeRawAllShortcuts) {
        YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "enabling global input lock.");
        if (helper) helper->lockKeyboard();
    }
}

void HVDispatcher::unlockKeyboardFor(HVServerConnection* serverConnection)
{
    if (!serverConnection ||
        serverConnection->keyboardMode() != HVServerConnection::kKeyboardModeRawAllShortcuts)
        return;
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "disabling global input lock.");
    if (YSmartPtr<HVEventsHelper> helper = HVEventsHelper::instance()) helper->unlockKeyboard();
}

void HVDispatcher::connectionUnfocused(HVServerConnection* serverConnection)
{
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "connection unfocused.");
    unlockKeyboardFor(serverConnection);
    HVConnection* record = connectionForServerConnection(serverConnection);
    if (record && record == focused_) unfocusFocused();
}

HVServerConnection* HVDispatcher::focusedKeyTarget() const
{
    if (!focused_) return nullptr;
    HVServerConnection* target = focused_->serverConnection();
    HVCommonSettings* settings = target ? target->settings() : nullptr;
    YSmartPtr<YString> type = settings ? settings->connectionType() : nullptr;
    if (type && type->isEqualToString(YStr("connectionTypeSSH").get())) return nullptr;
    return target;
}

void HVDispatcher::sendXKeysym(uint16_t keysym, const YString* text, bool flag, bool pressed)
{
    if (!connections_ || connections_->count() == 0) return;
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "xKeysym <REDACTED> isPressed %d.", int(pressed));
    if (HVServerConnection* target = focusedKeyTarget()) target->sendXKeysym(keysym, text, flag, pressed);
}

bool HVDispatcher::handleMappedKey(uint16_t keysym)
{
    if (!connections_ || connections_->count() == 0) return false;
    HVServerConnection* target = focusedKeyTarget();
    return target && target->handleMappedKey(keysym);
}

void HVDispatcher::capsLockStateChanged(bool down, bool active, bool willSendUp)
{
    if (!connections_ || connections_->count() == 0) return;
    if (active) {
        if (focused_) focused_->serverConnection()->changeCapsLockState(down, true, willSendUp);
        return;
    }
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "releasing caps lock on all connections.");
    // A copy: a session's answer may change the list.
    YSmartPtr<YArray> all = YArray::arrayWithArray(connections_.get());
    for (uint64_t i = 0; i < all->count(); ++i)
        if (HVConnection* record = YCastPtr<HVConnection>(all->objectAtIndex(i)))
            record->serverConnection()->changeCapsLockState(down, false, willSendUp);
}

void HVDispatcher::modifierStateChanged(const YString* name, bool pressed)
{
    if (!connections_ || connections_->count() == 0) return;
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "APP: modifier [%s] changed state, pressed %d.",
         HVPrintable(name, "(null)"), int(pressed));
    if (pressed) {
        if (focused_) focused_->serverConnection()->changeModifierState(name, true);
        return;
    }
    YLog(kHVDispatcherKeyboardTag, this, kYLogLevelDebug, "releasing modifier on all connections.");
    YSmartPtr<YArray> all = YArray::arrayWithArray(connections_.get());
    for (uint64_t i = 0; i < all->count(); ++i)
        if (HVConnection* record = YCastPtr<HVConnection>(all->objectAtIndex(i)))
            record->serverConnection()->changeModifierState(name, false);
}

bool HVDispatcher::isFocusedInputLocked() const
{
    return focused_ && focused_->serverConnection()->keyboardMode() != HVServerConnection::kKeyboardModeSmart;
}

bool HVDispatcher::isModifierSuppressed(const YString* name) const
{
    return focused_ && focused_->serverConnection()->isModifierSuppressed(name);
}

bool HVDispatcher::isFocusedMultiWindow() const
{
    // No session offers the multi-window interface to its server connection yet.
    return false;
}

YSmartPtr<YString> HVDispatcher::focusedKeyboardProfile() const
{
    return focused_ ? YSmartPtr<YString>(focused_->serverConnection()->keyboardProfile()) : nullptr;
}
