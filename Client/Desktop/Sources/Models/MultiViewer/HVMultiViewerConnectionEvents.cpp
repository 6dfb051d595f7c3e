// The handlers of the session's events: each logs its line, is ignored once the connection is
// cancelled, and tells the delegate. The session waits twice for the user interface (after a
// successful authentication and after the first complete screen); a thumbnail lets it go on at once.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerConnection.h"

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerConnectionDelegate.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

const char* const kHVMultiViewerConnectionEventsTag = "MVConnection";

// Each number comes after a blank, which is why the caller's format "available:%s" has none of its
// own: types 2 and 30 give " 2 30". A null array gives an empty text, and elements that are not
// YNumber are skipped.
std::string numberList(const YArray* numbers)
{
    std::string text;
    for (uint64_t i = 0; numbers && i < numbers->count(); ++i)
        if (auto* number = YCastPtr<YNumber>(numbers->objectAtIndex(i))) text += " " + std::to_string(number->intValue());
    return text;
}

} // namespace

// The gate that every handler below passes first. It writes the log line before it tests anything,
// so an ignored event still shows in the log. False means that the handler must return without
// touching delegate_, which may be null.
bool HVMultiViewerConnection::accepts(const char* format, ...) const
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts the text at 511 characters and still ends it with a zero, so a long user name
    // or type list shortens the log line and cannot overrun the buffer.
    vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // The finished text goes in as an argument of %s and not as the format, because it may hold a
    // percent sign itself, as in "fb fetching progress 40 %.".
    YLog(kHVMultiViewerConnectionEventsTag, nullptr, kYLogLevelDebug, "{%p} CALLBACK: %s",
         static_cast<const void*>(this), buffer);
    return !cancelled_ && delegate_;
}

void HVMultiViewerConnection::onError(HVRemoteConnection* session, int32_t code)
{
    if (!accepts("error: %s (%d).", YResultMessage(code), code)) return;
    // Set before the delegate is told, so events that follow the error, a second error included,
    // are logged and dropped by accepts.
    cancelled_ = true;
    YSmartPtr<YString> detail = session ? session->errorMessage() : nullptr;
    // The delegate may give up its reference to this connection during the call; the hold keeps
    // the object alive until the handler returns.
    YSmartPtr<HVMultiViewerConnection> hold(this);
    delegate_->connectionError(this, code, detail);
}

void HVMultiViewerConnection::onAuthResult(HVRemoteConnection*, int32_t code)
{
    if (!accepts("auth result: %s (%d).", YResultMessage(code), code)) return;
    YSmartPtr<HVMultiViewerConnection> hold(this);
    // For a refused login the controller replaces this connection in its array, so the handler
    // ends here and the old session is not told to go on.
    if (code != 0) return delegate_->connectionAuthError(this, code);
    delegate_->connectionInitDone(this);
    // The delegate has run in between, so the session pointer is tested here and not before the
    // call.
    if (remoteConnection_) remoteConnection_->continueWithInit();
    // The flag is set before applyDeferredQuality both here and in onAutoreconnectFinished; keep
    // the two in that order.
    authenticated_ = true;
    applyDeferredQuality();
}

void HVMultiViewerConnection::onFramebufferProgress(HVRemoteConnection*, int32_t percent)
{
    if (!accepts("fb fetching progress %d %%.", percent)) return;
    delegate_->connectionFBFetchingProgress(this, percent);
}

// The order is the reverse of onAuthResult: the session is let go on first and the delegate hears
// of the screen afterwards.
void HVMultiViewerConnection::onFramebufferValidated(HVRemoteConnection*)
{
    if (!accepts("fb validated.")) return;
    if (remoteConnection_) remoteConnection_->continueWithInit();
    YSmartPtr<HVMultiViewerConnection> hold(this);
    delegate_->connectionFBValidated(this);
}

// Clears authenticated_ for the time of the interruption; onAutoreconnectFinished sets it again.
// cancelled_ stays untouched, so the same connection object carries on with its item.
void HVMultiViewerConnection::onAutoreconnectStarting(HVRemoteConnection*)
{
    if (!accepts("autoreconnect starting.")) return;
    authenticated_ = false;
    delegate_->connectionAutoreconnectStarted(this);
}

void HVMultiViewerConnection::onAutoreconnectFinished(HVRemoteConnection*)
{
    if (!accepts("autoreconnect finished.")) return;
    authenticated_ = true;
    applyDeferredQuality();
    delegate_->connectionAutoreconnectFinished(this);
}

void HVMultiViewerConnection::onSizeChanged(HVRemoteConnection*, int64_t width, int64_t height)
{
    // The casts make the 64-bit sizes match %d. The new size goes no further than this log line;
    // the delegate learns just that a reload has begun.
    if (!accepts("size changed to %d x %d.", int(width), int(height))) return;
    delegate_->connectionFBReloadStarted(this);
}

// The array is handed on as it came, null included; the controller puts an empty array in place of
// null.
void HVMultiViewerConnection::onRequestSecurityType(HVRemoteConnection*, YArray* types)
{
    if (!accepts("request security type, available:%s", numberList(types).c_str())) return;
    delegate_->connectionRequestSecurityType(this, types);
}

void HVMultiViewerConnection::onSessionSelectWaiting(HVRemoteConnection*)
{
    if (!accepts("Session Select waiting.")) return;
    delegate_->connectionSessionSelectWaiting(this);
}

void HVMultiViewerConnection::onRequestSessionSelect(HVRemoteConnection*, YString* userOnConsole, bool wouldAsk,
                                                     bool wouldLogin)
{
    // A null string must not reach %s, hence the "NULL" text for the log. The delegate still gets
    // the null pointer itself.
    if (!accepts("Session Select request phase, userOnConsole %s, wouldAsk %d, wouldLogin %d.",
                 userOnConsole ? userOnConsole->UTF8String() : "NULL", int(wouldAsk), int(wouldLogin)))
        return;
    delegate_->connectionRequestSessionSelect(this, userOnConsole, wouldAsk, wouldLogin);
}

void HVMultiViewerConnection::onSessionSelectFailed(HVRemoteConnection*)
{
    if (!accepts("Session Select failed.")) return;
    delegate_->connectionSessionSelectFailed(this);
}

// The three SSH events come from the tunnel's connector and not from the session, but they pass
// the same gate and reach the same delegate.
void HVMultiViewerConnection::onSSHEstablishing(HVConnectorSSH*)
{
    if (!accepts("establishing SSH tunnel.")) return;
    delegate_->connectionSSHEstablishing(this);
}

void HVMultiViewerConnection::onSSHRequestKeyPassphrase(HVConnectorSSH*)
{
    if (!accepts("request SSH private key passphrase.")) return;
    delegate_->connectionSSHRequestKeyPassphrase(this);
}

void HVMultiViewerConnection::onSSHRequestPassword(HVConnectorSSH*)
{
    if (!accepts("request SSH password.")) return;
    delegate_->connectionSSHRequestPassword(this);
}

void HVMultiViewerConnection::onRequestHVPAuthType(HVRemoteConnection*, YArray* authTypes)
{
    if (!accepts("request HVP auth type.")) return;
    delegate_->connectionRequestHVPAuthType(this, authTypes);
}

void HVMultiViewerConnection::onRequestHVPSessionSelect(HVRemoteConnection*, YArray* sessions)
{
    if (!accepts("request HVP sesssel.")) return;
    delegate_->connectionRequestHVPSessionSelect(this, sessions);
}

// The log line leaves out the name and the picture; both go to the delegate unchanged.
void HVMultiViewerConnection::onAppleUserInfo(HVRemoteConnection*, YString* userName, YBitmap* picture)
{
    if (!accepts("received Apple UserInfo.")) return;
    delegate_->connectionAppleUserInfoReceived(this, userName, picture);
}
