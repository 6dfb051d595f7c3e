// The one queue of credential prompts of all items: one sheet at a time, oldest first, and the
// answers, which go to the current item or, with "useTheseCredentials", to every waiting item
// that can use them.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

const char* const kHVMultiViewerControllerPromptsTag = "MVController";

YSmartPtr<YString> promptText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Absent or of another class, an answer's value counts as false, 0 or none.
int32_t answerInt(const YDictionary* answer, const char* key)
{
    auto* number = answer ? YCastPtr<YNumber>(answer->objectForKey(promptText(key))) : nullptr;
    return number ? number->intValue() : 0;
}

bool answerBool(const YDictionary* answer, const char* key)
{
    auto* number = answer ? YCastPtr<YNumber>(answer->objectForKey(promptText(key))) : nullptr;
    return number && number->boolValue();
}

YString* answerString(const YDictionary* answer, const char* key)
{
    return answer ? YCastPtr<YString>(answer->objectForKey(promptText(key))) : nullptr;
}

bool containsNumber(const YArray* numbers, int32_t value)
{
    for (uint64_t i = 0; numbers && i < numbers->count(); ++i) {
        auto* number = YCastPtr<YNumber>(numbers->objectAtIndex(i));
        if (number && number->intValue() == value) return true;
    }
    return false;
}

void promptLog(const void* context, const char* format, int32_t value)
{
    YLog(kHVMultiViewerControllerPromptsTag, context, kYLogLevelDebug, format, value);
}

} // namespace

int32_t HVMultiViewerController::requestIndex(const YDictionary* request) const
{
    return answerInt(request, "index");
}

int32_t HVMultiViewerController::requestType(const YDictionary* request) const
{
    return answerInt(request, "type");
}

void HVMultiViewerController::addPendingRequest(YMutableDictionary* request)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "adding pending request.");
    pendingRequests_->addObject(request);
    processPendingRequests();
    if (viewer_) viewer_->setShowSkipButton(pendingRequests_->count() > 1);
}

void HVMultiViewerController::processPendingRequests()
{
    if (currentRequest_ != -1) return;
    promptLog(this, "processing pending requests, count: %d.", int32_t(pendingRequests_->count()));
    if (pendingRequests_->count() == 0) return;
    auto* request = YCastPtr<YMutableDictionary>(pendingRequests_->objectAtIndex(0));
    currentRequest_ = requestIndex(request);
    promptLog(this, "processing request for index: %d.", currentRequest_);
    request->setObjectForKey(YNumber::numberWithBool(useTheseCredentials_), promptText("useTheseCredentials"));
    if (viewer_) {
        switch (requestType(request)) {
        case kRequestSecurityType: viewer_->requestSecurityType(request); break;
        case kRequestSessionSelect: viewer_->requestSessionSelect(request); break;
        case kRequestSSHKeyPassphrase: viewer_->requestSSHKeyPassphrase(request); break;
        case kRequestSSHPassword: viewer_->requestSSHPassword(request); break;
        case kRequestHVPAuth: viewer_->requestHVPAuthType(request); break;
        case kRequestHVPSessionSelect: viewer_->requestHVPSessionSelect(request); break;
        default: break;
        }
        viewer_->setShowSkipButton(pendingRequests_->count() > 1);
    }
}

void HVMultiViewerController::finalizePendingRequest()
{
    if (currentRequest_ == -1) return;
    promptLog(this, "finalizing pending request for index: %d.", currentRequest_);
    currentRequest_ = -1;
    if (pendingRequests_->count() > 0) pendingRequests_->removeObjectAtIndex(0);
    processPendingRequests();
    if (viewer_) viewer_->setShowSkipButton(pendingRequests_->count() > 1);
}

void HVMultiViewerController::finalizePendingRequests(YArray* requests)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "finalizing pending requests.");
    for (uint64_t i = 0; requests && i < requests->count(); ++i) {
        auto* request = YCastPtr<YDictionary>(requests->objectAtIndex(i));
        const int32_t index = requestIndex(request);
        promptLog(this, "finalizing request for connection with index: %d.", index);
        if (index == currentRequest_) currentRequest_ = -1;
        for (uint64_t j = 0; j < pendingRequests_->count(); ++j)
            if (pendingRequests_->objectAtIndex(j) == static_cast<const YObject*>(request)) {
                pendingRequests_->removeObjectAtIndex(j);
                break;
            }
    }
    processPendingRequests();
    if (viewer_) viewer_->setShowSkipButton(pendingRequests_->count() > 1);
}

void HVMultiViewerController::finalizeAllPendingRequests()
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "finalizing all pending requests.");
    currentRequest_ = -1;
    pendingRequests_->removeAllObjects();
    if (viewer_) viewer_->setShowSkipButton(false);
}

void HVMultiViewerController::deferPendingRequest()
{
    if (currentRequest_ == -1) return;
    promptLog(this, "deferring pending request for index: %d.", currentRequest_);
    currentRequest_ = -1;
    if (pendingRequests_->count() > 0) {
        YSmartPtr<YObject> head(pendingRequests_->objectAtIndex(0));
        pendingRequests_->removeObjectAtIndex(0);
        pendingRequests_->addObject(head);
    }
    processPendingRequests();
    if (viewer_) viewer_->setShowSkipButton(pendingRequests_->count() > 1);
}

void HVMultiViewerController::cancelItem(int32_t index)
{
    setItemStatus(index, "Canceled", false, false);
    setItemAction(index, kActionFailed);
    if (HVMultiViewerConnection* connection = connectionAt(index)) connection->drop();
    updateToolbarForItem(index);
}

void HVMultiViewerController::proceed(int32_t index, const char* status)
{
    setItemStatus(index, status, true, false);
    setItemAction(index, kActionBusy);
}

void HVMultiViewerController::useCredentialsFlag(const YDictionary* answer)
{
    useTheseCredentials_ = answerBool(answer, "useTheseCredentials");
}

void HVMultiViewerController::sheetCancel()
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: sheet cancel.");
    if (dying_ || currentRequest_ == -1) return;
    cancelItem(currentRequest_);
    finalizePendingRequest();
}

void HVMultiViewerController::sheetCancelAll()
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: sheet cancel all.");
    if (dying_) return;
    YSmartPtr<YArray> pending = YMutableArray::arrayWithArray(pendingRequests_);
    for (uint64_t i = 0; i < pending->count(); ++i)
        cancelItem(requestIndex(YCastPtr<YDictionary>(pending->objectAtIndex(i))));
    finalizeAllPendingRequests();
}

void HVMultiViewerController::sheetSkip()
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: sheet skip.");
    if (dying_) return;
    deferPendingRequest();
}

// The shown item alone, or with the flag every waiting request the answer suits (the shown one
// always: it is the one answered), each answered, then finalized together.
void HVMultiViewerController::answerPending(const std::function<void(int32_t)>& answerItem,
                                            const std::function<bool(const YDictionary*)>& suits,
                                            const char* checking, bool logSuitable)
{
    if (!useTheseCredentials_) {
        answerItem(currentRequest_);
        return finalizePendingRequest();
    }
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "%s", checking);
    YSmartPtr<YMutableArray> suitable = YMutableArray::array();
    for (uint64_t i = 0; i < pendingRequests_->count(); ++i) {
        auto* request = YCastPtr<YDictionary>(pendingRequests_->objectAtIndex(i));
        if (i != 0 && !suits(request)) continue;
        if (logSuitable)
            promptLog(this, "connection %d: have selected type in available, so check credentials.", requestIndex(request));
        suitable->addObject(const_cast<YDictionary*>(request));
        answerItem(requestIndex(request));
    }
    finalizePendingRequests(suitable);
}

// A type-and-credentials answer: to requests of the kind whose offered types hold the chosen one.
void HVMultiViewerController::answerCredentials(int32_t type, int32_t requestKind, const char* offeredKey,
                                                const char* status,
                                                const std::function<void(HVMultiViewerConnection*)>& go)
{
    auto answerItem = [&](int32_t index) {
        proceed(index, status);
        if (HVMultiViewerConnection* connection = connectionAt(index)) go(connection);
        updateToolbarForItem(index);
    };
    auto suits = [&](const YDictionary* request) {
        return requestType(request) == requestKind &&
               containsNumber(YCastPtr<YArray>(request->objectForKey(promptText(offeredKey))), type);
    };
    answerPending(answerItem, suits, "checking this credentials on all suitable pending connections.", true);
}

void HVMultiViewerController::sheetSecurityDataReady(YDictionary* answer)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: security data ready.");
    if (dying_ || currentRequest_ == -1) return;
    const int32_t type = answerInt(answer, "selectedSecurityType");
    promptLog(this, "selected type: %d.", type);
    YString* userName = answerString(answer, "username");
    YString* password = answerString(answer, "password");
    const bool store = answerBool(answer, "storeAuth");
    useCredentialsFlag(answer);
    // The Apple types that ask the remote user for permission.
    const char* status = type == 31 || type == 32 ? "Waiting for remote user..." : "Authenticating...";
    answerCredentials(type, kRequestSecurityType, "availableTypes", status, [&](HVMultiViewerConnection* connection) {
        connection->continueWithSecurity(type, userName, password, store);
    });
}

void HVMultiViewerController::sheetSessionSelected(bool virtualSession)
{
    promptLog(this, "viewer: session selected: %d.", int32_t(virtualSession));
    if (dying_ || currentRequest_ == -1) return;
    const int32_t index = currentRequest_;
    proceed(index, "Proceeding with session select...");
    if (HVMultiViewerConnection* connection = connectionAt(index)) connection->continueWithSessionSelect(virtualSession);
    updateToolbarForItem(index);
    finalizePendingRequest();
}

void HVMultiViewerController::answerSSH(YDictionary* answer, int32_t requestKind)
{
    const bool passphrase = requestKind == kRequestSSHKeyPassphrase;
    YString* secret = answerString(answer, passphrase ? "sshPassphrase" : "sshPassword");
    const bool store = answerBool(answer, "storeAuth");
    useCredentialsFlag(answer);
    const char* status = passphrase ? "Proceeding with SSH key passphrase..." : "Proceeding with SSH password...";
    auto answerItem = [&](int32_t index) {
        HVMultiViewerConnection* connection = connectionAt(index);
        if (connection && passphrase) connection->continueWithSSHKeyPassphrase(secret, store);
        if (connection && !passphrase) connection->continueWithSSHPassword(secret, store);
        proceed(index, status);
        updateToolbarForItem(index);
    };
    auto suits = [&](const YDictionary* request) { return requestType(request) == requestKind; };
    answerPending(answerItem, suits,
                  passphrase ? "checking this passphrase on all suitable pending connections."
                             : "checking this password on all suitable pending connections.",
                  false);
}

void HVMultiViewerController::sheetSSHKeyPassphraseReady(YDictionary* answer)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: SSH key passphrase ready.");
    if (dying_ || currentRequest_ == -1) return;
    answerSSH(answer, kRequestSSHKeyPassphrase);
}

void HVMultiViewerController::sheetSSHPasswordReady(YDictionary* answer)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: SSH password ready.");
    if (dying_ || currentRequest_ == -1) return;
    answerSSH(answer, kRequestSSHPassword);
}

void HVMultiViewerController::sheetHVPAuthDataReady(YDictionary* answer)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: HVP auth data ready.");
    if (dying_ || currentRequest_ == -1) return;
    const int32_t type = answerInt(answer, "hvpSelectedAuthType");
    promptLog(this, "selected type: %d.", type);
    YString* userName = answerString(answer, "hvpUsername");
    YString* password = answerString(answer, "hvpPassword");
    const bool store = answerBool(answer, "storeAuth");
    useCredentialsFlag(answer);
    // The types that ask the remote user for permission.
    const char* status = type == 2 || type == 3 ? "Waiting for remote user..." : "Authenticating...";
    answerCredentials(type, kRequestHVPAuth, "authTypes", status, [&](HVMultiViewerConnection* connection) {
        connection->continueWithHVPAuth(type, userName, password, store);
    });
}

void HVMultiViewerController::sheetHVPSessionSelected(YDictionary* answer)
{
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "viewer: HVP session selected.");
    if (dying_ || currentRequest_ == -1) return;
    YString* sessionID = answerString(answer, "selectedSessionID");
    YLog(kHVMultiViewerControllerPromptsTag, this, kYLogLevelDebug, "selected sessionID: [%s].",
         sessionID ? sessionID->UTF8String() : "NULL");
    const int32_t index = currentRequest_;
    proceed(index, "Proceeding with session select...");
    if (HVMultiViewerConnection* connection = connectionAt(index)) connection->continueWithHVPSessionSelect(sessionID);
    updateToolbarForItem(index);
    finalizePendingRequest();
}
