// Clipboard synchronisation: local copies go to the session when its entry synchronises
// automatically (as promises when the server takes them), the server's requests are answered
// from the local pasteboard, and what the server sends is written to it. The write of a received
// clipboard changes the local pasteboard too; that one change is not sent back.

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"

#include <string>

namespace {

const char* const kHVServerConnectionClipboardTag = "ServerConnection";

// The text is copied into the returned string, so it outlives the description it came from. A null
// object, a null description or null UTF-8 all give "NULL", so the result can go straight to a
// "%s" log line.
std::string describe(const YObject* object)
{
    YSmartPtr<YString> text = object ? object->description() : nullptr;
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "NULL";
}

// Stands for a read or write that could not be tried or found nothing. Callers test only for zero
// or non-zero, so it shares one check with the helper's own codes.
constexpr int32_t kPasteboardFailure = -1;

} // namespace

void HVServerConnection::localPasteboardModified(YNotification*)
{
    MHVClipboardOperations* operations = session_.interfaces().clipboardOperations();
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "notification: pasteboard modified.");
    // This comes before the mark is taken: a change seen while input is blocked leaves a pending
    // mark in place, and the first change after unblocking is then skipped.
    if (isInputBlocked()) return;
    // Taking the mark clears it, so one received clipboard suppresses one notification. It is
    // taken before the settings are read, so the mark is used up even when automatic sync is off.
    if (clipboardEcho_.take()) {
        YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "skipping.");
        return;
    }
    // The settings are read afresh for each change, so a switch made by setClipboardAutoSync
    // counts from the next copy on.
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    if (!copy || !copy->isClipboardAutoSyncAvailable() || !copy->isClipboardAutoSyncEnabled() || !operations)
        return;
    YSmartPtr<HVClipboard> clipboard = operations->newClipboard();
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (!clipboard || !helper) return;
    if (copy->clipboardCanSendPromises()) {
        YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "server supports promises, retrieving promises.");
        // Only the types are read here; the contents are read later, when the server asks through
        // onClipboardDataRequested.
        helper->readPasteboardTypes(clipboard.get());
        operations->sendClipboardPromises(clipboard.get());
    } else {
        YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug,
             "server doesn't support promises, retrieving entire clipboard.");
        helper->readPasteboard(clipboard.get());
        operations->sendClipboardData(clipboard.get());
    }
}

int32_t HVServerConnection::readRequestedTypes(const HVClipboard* wanted, HVClipboard* clipboard) const
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (!helper) return kPasteboardFailure;
    YSmartPtr<YMutableArray> types = wanted ? wanted->types() : nullptr;
    // A null request or an empty list means no preference, so the whole pasteboard is read.
    if (!types || types->count() == 0) return helper->readPasteboard(clipboard);
    // The first type the pasteboard holds answers, in the order the server listed them.
    for (uint64_t i = 0; i < types->count(); ++i) {
        const YString* type = YCastPtr<YString>(types->objectAtIndex(i));
        if (type && helper->readPasteboardType(type, clipboard) == 0) return 0;
    }
    return kPasteboardFailure;
}

void HVServerConnection::onClipboardDataRequested(MHVClipboardOperations*, HVClipboard* wanted)
{
    MHVClipboardOperations* operations = session_.interfaces().clipboardOperations();
    if (!remoteConnection() || !operations) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "CALLBACK: C->S: clipboard data requested.");
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "%s", describe(wanted).c_str());
    YSmartPtr<HVClipboard> clipboard = operations->newClipboard();
    if (!clipboard) return;
    if (readRequestedTypes(wanted, clipboard.get()) != 0) {
        YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "clipboard data fetch failed, returning empty clipboard.");
        // The server still gets an answer when the read fails. A new clipboard replaces the first,
        // so nothing a failed read may have left in it is sent.
        clipboard = operations->newClipboard();
        if (!clipboard) return;
    }
    operations->sendClipboardData(clipboard.get());
}

void HVServerConnection::onClipboardDataSent(MHVClipboardOperations*, int32_t code)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "CALLBACK: C->S: clipboard data sent: [%s].",
         YResultMessage(code));
    if (!viewer_) return;
    // Zero means the data went out; any other code shows the error notice.
    if (code != 0)
        viewer_->showClipboardSendErrorNotifier();
    else
        viewer_->showClipboardSentNotifier();
}

void HVServerConnection::onClipboardPromisesReceived(MHVClipboardOperations*, HVClipboard* promises)
{
    // The promises are passed back as the request, so the server is asked for the types it listed;
    // the data then arrives in onClipboardDataReceived.
    MHVClipboardOperations* operations = session_.interfaces().clipboardOperations();
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "CALLBACK: S->C: clipboard promises received:");
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "%s", describe(promises).c_str());
    // Promises of the server's clipboard at connect time, before the picture, are not taken.
    if (hasFetchedFramebuffer_ && operations) operations->requestClipboardData(promises);
}

void HVServerConnection::onClipboardDataReceiving(MHVClipboardOperations*)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "CALLBACK: S->C: clipboard data receiving.");
    if (viewer_) viewer_->showClipboardReceivingNotifier();
}

void HVServerConnection::onClipboardDataReceived(MHVClipboardOperations*, HVClipboard* clipboard)
{
    if (!remoteConnection()) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "CALLBACK: S->C: clipboard data received.");
    // The mark must be set before the write, so that the change notification finds it whenever it
    // comes.
    clipboardEcho_.expect();
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // A missing helper or a null clipboard counts as a failed write, so it also clears the mark
    // and shows the error notice.
    const int32_t written = helper && clipboard ? helper->writePasteboard(clipboard) : kPasteboardFailure;
    // A failed write changes nothing locally: no notification comes to clear the mark, and the
    // user's next copy must not be taken for this one.
    if (written != 0) clipboardEcho_.cancel();
    if (!viewer_) return;
    if (written != 0)
        viewer_->showClipboardReceivingErrorNotifier();
    else
        viewer_->showClipboardReceivedNotifier();
}

// Sends on the user's demand: neither the automatic sync settings nor promises are consulted, and
// the full contents go out.
void HVServerConnection::sendClipboard()
{
    MHVClipboardOperations* operations = session_.interfaces().clipboardOperations();
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "sending clipboard.");
    if (!operations) return;
    YSmartPtr<HVClipboard> clipboard = operations->newClipboard();
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    // The chain stops at the first failure, so nothing is sent unless the read returned 0. Success
    // here means only that the send was accepted; its outcome is reported by onClipboardDataSent.
    bool sent = clipboard && helper && helper->readPasteboard(clipboard.get()) == 0 &&
                operations->sendClipboardData(clipboard.get()) == kYResultOK;
    if (!viewer_) return;
    if (sent)
        viewer_->showClipboardSendingNotifier();
    else
        viewer_->showClipboardSendErrorNotifier();
}

void HVServerConnection::getClipboard()
{
    MHVClipboardOperations* operations = session_.interfaces().clipboardOperations();
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "getting clipboard.");
    if (!operations) return;
    // Null names no types and so asks for everything. The result covers the request alone; the
    // data comes later through onClipboardDataReceived.
    const YResult result = operations->requestClipboardData(nullptr);
    if (!viewer_) return;
    if (result != kYResultOK)
        viewer_->showClipboardReceivingErrorNotifier();
    else
        viewer_->clipboardRequested();
}

void HVServerConnection::setClipboardAutoSync(bool enabled)
{
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    if (!copy) return;
    YLog(kHVServerConnectionClipboardTag, this, kYLogLevelDebug, "setting clipboardAutoSyncEnabled to %d.", int(enabled));
    // This changes only the copy; the connection sees the new value when applyLiveSettings hands
    // it over.
    copy->setClipboardAutoSyncEnabled(enabled);
    remoteConnection()->applyLiveSettings(copy.get());
}

void HVServerConnection::toggleClipboardAutoSync()
{
    YSmartPtr<RFBServerSettings> copy = remoteConnection() ? remoteConnection()->settingsCopy() : nullptr;
    // The setter takes its own copy of the settings, so this one serves only to read the current
    // value: enabled becomes disabled, and a second call restores it.
    if (copy) setClipboardAutoSync(!copy->isClipboardAutoSyncEnabled());
}
