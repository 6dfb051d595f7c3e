#pragma once
// Tells the cloud service, while the user is signed in, about one remote session: when it starts
// ("connection_started" with a new token), that it still runs (at most one "connection_ongoing" a
// minute) and when it ends ("connection_finished"). A reconnect of the same session names the
// previous token as "reconnect_token".
//
// The session thread calls the three reports; each returns at once. The requests are built, sent
// and answered on the main thread, and nothing waits for them: a failure is logged and
// forgotten. A request on its way keeps the reporter alive until it is answered.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVGSMessage;
class RFBServerSettings;

class HVConnInfoGS : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVConnInfoGS();
    ~HVConnInfoGS() override;
    void* cast(YClassName name) const override;

    // `settings` is the session's server entry (an RFBServerSettings; anything else reports
    // nothing), `flags` its engine flags, `info` extra information for the service or null.
    void connectionStarted(YObject* settings, uint32_t flags, YDictionary* info);
    void connectionOngoing();
    void connectionFinished();

    // The body a started report sends for the entry (without "token" and "reconnect_token").
    static YSmartPtr<YMutableDictionary> startedBody(const RFBServerSettings* settings, uint32_t flags,
                                                     const YDictionary* info);
    // The token of the running report, or null.
    YSmartPtr<YString> token() const;
    YSmartPtr<YString> reconnectToken() const;
    // Requests sent and not answered yet.
    uint64_t pendingCount() const;

private:
    void sendStarted(RFBServerSettings* settings, YNumber* flags, YDictionary* info);
    void sendOngoing();
    void sendFinished();
    void send(const char* name, YDictionary* body, bool started);
    void startedFinished(HVGSMessage* message, YDictionary* reply);
    void requestFinished(HVGSMessage* message, YDictionary* reply);
    void requestFailed(HVGSMessage* message, YResult code);
    void forget(HVGSMessage* message);

    mutable YMutexInline mutex_;
    YSmartPtr<YMutableArray> pending_;
    YSmartPtr<YString> reconnectToken_;
    YSmartPtr<YString> token_;
    YSmartPtr<YDictionary> body_;
    YSmartPtr<YDictionary> info_;
    int64_t lastReportTime_ = 0;
};
