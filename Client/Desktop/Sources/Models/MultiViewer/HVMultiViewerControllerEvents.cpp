// What the controller does with the events of its connections: the item's status text, spinner,
// error icon and "action", the requests it queues for the credential sheet, and the save of the
// session's settings after the first complete screen.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <string>

namespace {

const char* const kHVMultiViewerControllerEventsTag = "MVController";

YSmartPtr<YString> eventText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// The detail on one line: carriage returns removed, each line feed a blank.
YSmartPtr<YString> flattenedDetail(const YString* detail)
{
    if (!detail) return nullptr;
    std::string text;
    // A detail "a\r\nb" becomes "a b", while two line feeds in a row leave two blanks. Going byte
    // by byte is sound for UTF-8, as the bytes of a multi-byte character never equal '\r' or '\n'.
    for (const char* p = detail->UTF8String(); p && *p; ++p) {
        if (*p == '\r') continue;
        text += *p == '\n' ? ' ' : *p;
    }
    return YString::stringWithUTF8String(text.c_str());
}

} // namespace

// The index is looked up anew for each event instead of being stored in the connection. A
// connection that reconnectItem has replaced is no longer found, so its late events end with -1
// and the handlers return without touching the item.
int32_t HVMultiViewerController::itemOf(HVMultiViewerConnection* connection, const char* event) const
{
    YLog(kHVMultiViewerControllerEventsTag, this, kYLogLevelDebug, "connection: %s.", event);
    if (dying_) {
        YLog(kHVMultiViewerControllerEventsTag, this, kYLogLevelDebug, "controller is dying, ignore.");
        return -1;
    }
    // Compares object identity through the common base YObject, not the settings, so two
    // connections to the same computer stay distinct.
    for (uint64_t i = 0; i < connections_->count(); ++i)
        if (connections_->objectAtIndex(i) == static_cast<YObject*>(connection)) return int32_t(i);
    return -1;
}

// The failed connection stays in the array, so its item keeps its place and its error text. The
// steps are those of most handlers below: status, then action, then toolbar.
void HVMultiViewerController::connectionError(HVMultiViewerConnection* connection, int32_t code,
                                              const YString* detail)
{
    const int32_t index = itemOf(connection, "error");
    if (index < 0) return;
    YSmartPtr<YString> text = HVKeyStrings::errorDescription(code, flattenedDetail(detail));
    setItemStatus(index, text.get(), false, true);
    // Has to come before updateToolbarForItem, which reads the action: kActionFailed turns the
    // observe, control and curtain buttons off.
    setItemAction(index, kActionFailed);
    updateToolbarForItem(index);
}

// A refused login is not shown as a failure. The item gets a new connection with cleared
// credentials, and the one passed in is out of the array on return; its onAuthResult holds it
// until then.
void HVMultiViewerController::connectionAuthError(HVMultiViewerConnection* connection, int32_t)
{
    const int32_t index = itemOf(connection, "auth error");
    if (index < 0) return;
    reconnectItem(index);
}

// Runs before onAuthResult lets the session go on, so "Receiving screen" is set before the
// progress events replace it.
void HVMultiViewerController::connectionInitDone(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "init done");
    if (index < 0) return;
    setItemStatus(index, "Receiving screen", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
}

void HVMultiViewerController::connectionFBFetchingProgress(HVMultiViewerConnection* connection, int32_t percent)
{
    const int32_t index = itemOf(connection, "fb fetching progress");
    if (index < 0) return;
    // The percentage is filled in after translation, so a translated text has to keep the one %d
    // and the doubled percent sign. A value of 40 gives "Receiving: 40 %...".
    YSmartPtr<YString> format = YLocalizedString("Receiving: %d %%...", "[Desktop] MultiViewer - item status string");
    setItemStatus(index, YString::stringWithFormat(format.get(), percent).get(), true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
}

// The point where an item becomes usable: the spinner goes, the action turns to connected and the
// buttons open up as far as the session allows.
void HVMultiViewerController::connectionFBValidated(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "fb validated");
    if (index < 0) return;
    // The name is there if connectionAppleUserInfoReceived stored one earlier; otherwise the null
    // pointer goes on as the subtitle.
    auto* userName = YCastPtr<YString>(connection->userInfo()->objectForKey(eventText("username")));
    setItemStatus(index, userName, false, false);
    setItemAction(index, kActionConnected);
    if (properties_.boolProperty("multiViewerMoveMouseOnConnect")) connection->wakeScreensaver();
    // Saving waits for the first complete screen, so this handler stores nothing for a login that
    // was refused or a session that broke off before it.
    saveSessionSettings(connection);
    updateToolbarForItem(index);
}

// The session's settings carry what the user answered (credentials chosen to be stored); the
// quality keys are the multi-viewer's own and go back to what the stored entry has.
void HVMultiViewerController::saveSessionSettings(HVMultiViewerConnection* connection)
{
    // Without a session there are no answered settings to keep, and without a server list there is
    // nowhere to save them.
    if (!connection->remoteConnection() || !serverList_) return;
    if (YSmartPtr<RFBServerSettings> settings = settingsToKeep(connection)) serverList_->saveServer(settings);
}

// Unlike reconnectItem, this keeps the connection and its credentials; the item just turns busy,
// which disables its buttons until connectionAutoreconnectFinished.
void HVMultiViewerController::connectionAutoreconnectStarted(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "autoreconnect started");
    if (index < 0) return;
    setItemStatus(index, "Reconnecting...", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
}

// Restores the same item state as connectionFBValidated, but neither wakes the screensaver nor
// saves the settings again.
void HVMultiViewerController::connectionAutoreconnectFinished(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "autoreconnect finished");
    if (index < 0) return;
    auto* userName = YCastPtr<YString>(connection->userInfo()->objectForKey(eventText("username")));
    setItemStatus(index, userName, false, false);
    setItemAction(index, kActionConnected);
    updateToolbarForItem(index);
}

// Builds the part that the sheet's requests share: index, type and name, plus some keys that
// depend on the type. The calling handler adds what the event itself brought and then queues the
// request; nothing is queued here.
YSmartPtr<YMutableDictionary> HVMultiViewerController::makeRequest(int32_t index, int32_t type) const
{
    YSmartPtr<YMutableDictionary> request = YMutableDictionary::dictionary();
    HVMultiViewerConnection* connection = connectionAt(index);
    HVRemoteConnection* session = connection ? connection->remoteConnection() : nullptr;
    // Without a session the settings are null, and the request is still made: the name is empty,
    // "storeAuth" is false and "settings" is left out.
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : nullptr;
    request->setObjectForKey(YNumber::numberWithInt(index), eventText("index"));
    request->setObjectForKey(YNumber::numberWithInt(type), eventText("type"));
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    // An empty string stands in for a missing name, so the key is present in every request.
    request->setObjectForKey(name ? name : YString::string(), eventText("name"));
    // These two types carry the whole settings copy. The key is absent when there are no settings,
    // so a reader has to allow for that.
    if (type == kRequestSecurityType || type == kRequestHVPAuth)
        if (settings) request->setObjectForKey(settings, eventText("settings"));
    if (type == kRequestSSHKeyPassphrase || type == kRequestSSHPassword)
        request->setObjectForKey(
            YNumber::numberWithBool(settings && settings->boolForKey(eventText("ssh.tunnelNeedStoreAuth"))),
            eventText("storeAuth"));
    if (type == kRequestSessionSelect) {
        // The Apple user name is asked of settings that cast to RFBSettings; for others
        // "userLoggingIn" is an empty string.
        auto* vnc = YCastPtr<RFBSettings>(settings.get());
        YSmartPtr<YString> user = vnc ? vnc->appleUsername() : nullptr;
        request->setObjectForKey(user ? user : YString::string(), eventText("userLoggingIn"));
    }
    return request;
}

// The pattern of the request handlers: the item is first shown as waiting and busy, then the
// request is built and handed to the credential queue. Since the queue serves all items, the
// request has to carry its own index.
void HVMultiViewerController::connectionRequestSecurityType(HVMultiViewerConnection* connection, YArray* types)
{
    const int32_t index = itemOf(connection, "request security type");
    if (index < 0) return;
    setItemStatus(index, "Waiting for authentication", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    YSmartPtr<YMutableDictionary> request = makeRequest(index, kRequestSecurityType);
    // A null list becomes an empty array, so "availableTypes" is present in each request. Both
    // branches are wrapped as YObject pointers because the conditional operator needs one common
    // type.
    request->setObjectForKey(types ? YSmartPtr<YObject>(types) : YSmartPtr<YObject>(YMutableArray::array()),
                             eventText("availableTypes"));
    addPendingRequest(request);
}

// This is news and not a question: the status changes, but no request is queued. The question
// comes with connectionRequestSessionSelect, which shows the same text.
void HVMultiViewerController::connectionSessionSelectWaiting(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "session select waiting");
    if (index < 0) return;
    setItemStatus(index, "Waiting for session select", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
}

void HVMultiViewerController::connectionRequestSessionSelect(HVMultiViewerConnection* connection,
                                                             YString* userOnConsole, bool wouldAsk, bool wouldLogin)
{
    const int32_t index = itemOf(connection, "request session select");
    if (index < 0) return;
    setItemStatus(index, "Waiting for session select", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    YSmartPtr<YMutableDictionary> request = makeRequest(index, kRequestSessionSelect);
    // A null user leaves the key out altogether, while the two flags below are stored even when
    // false. A reader has to tell a missing "userOnConsole" from an empty one.
    if (userOnConsole) request->setObjectForKey(userOnConsole, eventText("userOnConsole"));
    request->setObjectForKey(YNumber::numberWithBool(wouldAsk), eventText("wouldAsk"));
    request->setObjectForKey(YNumber::numberWithBool(wouldLogin), eventText("wouldLogin"));
    addPendingRequest(request);
}

// Ends in the same state as connectionError, but with a fixed text in place of a code's
// description. The connection is neither dropped nor replaced here.
void HVMultiViewerController::connectionSessionSelectFailed(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "session select failed");
    if (index < 0) return;
    setItemStatus(index, "Session select failed", false, true);
    setItemAction(index, kActionFailed);
    updateToolbarForItem(index);
}

void HVMultiViewerController::connectionSSHEstablishing(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "SSH establishing");
    if (index < 0) return;
    setItemStatus(index, "Establishing SSH tunnel", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
}

// Passphrase and password are separate request types, so an answer meant for one kind can be told
// from the other. Neither adds keys of its own: makeRequest has already put in "storeAuth".
void HVMultiViewerController::connectionSSHRequestKeyPassphrase(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "SSH key passphrase needed");
    if (index < 0) return;
    setItemStatus(index, "Waiting for SSH key passphrase", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    addPendingRequest(makeRequest(index, kRequestSSHKeyPassphrase));
}

void HVMultiViewerController::connectionSSHRequestPassword(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "SSH password needed");
    if (index < 0) return;
    setItemStatus(index, "Waiting for SSH password", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    addPendingRequest(makeRequest(index, kRequestSSHPassword));
}

// Has the shape of connectionRequestSecurityType, but the list is stored under "authTypes", so
// code that reads requests has to look at the type before it picks the key.
void HVMultiViewerController::connectionRequestHVPAuthType(HVMultiViewerConnection* connection, YArray* authTypes)
{
    const int32_t index = itemOf(connection, "HVP auth type needed");
    if (index < 0) return;
    setItemStatus(index, "Waiting for authentication", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    YSmartPtr<YMutableDictionary> request = makeRequest(index, kRequestHVPAuth);
    request->setObjectForKey(authTypes ? YSmartPtr<YObject>(authTypes) : YSmartPtr<YObject>(YMutableArray::array()),
                             eventText("authTypes"));
    addPendingRequest(request);
}

void HVMultiViewerController::connectionRequestHVPSessionSelect(HVMultiViewerConnection* connection,
                                                                YArray* sessions)
{
    const int32_t index = itemOf(connection, "HVP session select needed");
    if (index < 0) return;
    setItemStatus(index, "Waiting for session select", true, false);
    setItemAction(index, kActionBusy);
    updateToolbarForItem(index);
    YSmartPtr<YMutableDictionary> request = makeRequest(index, kRequestHVPSessionSelect);
    // The request holds the descriptions made from the sessions and not the array that the event
    // delivered.
    request->setObjectForKey(HVInitDialogController::sessionDescriptions(sessions), eventText("sessions"));
    addPendingRequest(request);
}

// Leaves the status and the action alone: a connected item stays connected and keeps its buttons
// while its picture is loaded anew.
void HVMultiViewerController::connectionFBReloadStarted(HVMultiViewerConnection* connection)
{
    const int32_t index = itemOf(connection, "fb reload started");
    if (index < 0 || !viewer_) return;
    viewer_->startFBReloadForItem(index);
}

void HVMultiViewerController::connectionAppleUserInfoReceived(HVMultiViewerConnection* connection,
                                                              YString* userName, YBitmap* picture)
{
    const int32_t index = itemOf(connection, "Apple user info");
    if (index < 0) return;
    // The name is stored here but not displayed; connectionFBValidated and
    // connectionAutoreconnectFinished show it as the subtitle. A null name leaves an earlier one
    // in place, whereas the picture goes to the viewer at once, even when null.
    if (userName) connection->userInfo()->setObjectForKey(userName, eventText("username"));
    if (viewer_) viewer_->setItemUserIcon(picture, index);
}
