/*
 * Declares a purely abstract interface through which one thumbnail connection reports to whoever
 * manages the set of them. Three kinds of event share it: progress and state changes, failures
 * carrying a code, and questions that need a person's answer. No method returns a value, so a
 * question is not answered by the call itself; the answer has to go back separately, and the
 * leading connection argument says which session is waiting for it.
 */
#pragma once
// What a thumbnail session tells the multi-viewer controller: every event of its remote session,
// on the main thread, with the calling connection first.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class HVMultiViewerConnection;
class YArray;
class YBitmap;
class YString;

class MHVMultiViewerConnectionDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVMultiViewerConnectionDelegate"

    virtual void connectionError(HVMultiViewerConnection* connection, int32_t code, const YString* detail) = 0;
    virtual void connectionAuthError(HVMultiViewerConnection* connection, int32_t code) = 0;
    virtual void connectionInitDone(HVMultiViewerConnection* connection) = 0;
    virtual void connectionFBFetchingProgress(HVMultiViewerConnection* connection, int32_t percent) = 0;
    virtual void connectionFBValidated(HVMultiViewerConnection* connection) = 0;
    virtual void connectionAutoreconnectStarted(HVMultiViewerConnection* connection) = 0;
    virtual void connectionAutoreconnectFinished(HVMultiViewerConnection* connection) = 0;
    // The choices come as an array because the far end decides what it offers; the same holds for
    // the HVP authentication types and sessions further down.
    virtual void connectionRequestSecurityType(HVMultiViewerConnection* connection, YArray* types) = 0;
    virtual void connectionSessionSelectWaiting(HVMultiViewerConnection* connection) = 0;
    virtual void connectionRequestSessionSelect(HVMultiViewerConnection* connection, YString* userOnConsole,
                                                bool wouldAsk, bool wouldLogin) = 0;
    virtual void connectionSessionSelectFailed(HVMultiViewerConnection* connection) = 0;
    virtual void connectionSSHEstablishing(HVMultiViewerConnection* connection) = 0;
    virtual void connectionSSHRequestKeyPassphrase(HVMultiViewerConnection* connection) = 0;
    virtual void connectionSSHRequestPassword(HVMultiViewerConnection* connection) = 0;
    virtual void connectionRequestHVPAuthType(HVMultiViewerConnection* connection, YArray* authTypes) = 0;
    virtual void connectionRequestHVPSessionSelect(HVMultiViewerConnection* connection, YArray* sessions) = 0;
    virtual void connectionFBReloadStarted(HVMultiViewerConnection* connection) = 0;
    virtual void connectionAppleUserInfoReceived(HVMultiViewerConnection* connection, YString* userName,
                                                 YBitmap* picture) = 0;

protected:
    // Construction and destruction are protected, so the interface exists just as a base of an
    // implementing class and code holding this pointer type cannot delete through it.
    MHVMultiViewerConnectionDelegate() = default;
    ~MHVMultiViewerConnectionDelegate() = default;
};
