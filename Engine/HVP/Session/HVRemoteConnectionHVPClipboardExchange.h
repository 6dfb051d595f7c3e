#pragma once
// The clipboard exchange of an HVP session: its clipboard channel client, whether that client has
// started (active) and whether it has answered at all (ready: started or failed, which the
// session waits for before its channels count as ready), and whether the agent offers the user's
// own send and request. It keeps the entry's clipboard flags in line with the agent's
// capabilities, the session's policy against automatic synchronisation and the user's live
// choice. The session binds the client's events and passes them here; its mutex guards this.

#include "RizuDuvadudova/YObject.h"

class HVClipboard;
class HVPClientModule;
class HVPClipboardClient;
class HVPSettings;
class MHVPClipboardClient;
class YDictionary;

class HVRemoteConnectionHVPClipboardExchange {
public:
    // Log lines name the object given here, the session.
    explicit HVRemoteConnectionHVPClipboardExchange(const void* logObject);
    ~HVRemoteConnectionHVPClipboardExchange();

    // Forgets what the last connection learnt; the client stays until stop.
    void reset();
    // A new client, which the session binds and starts.
    HVPClipboardClient* makeClient();
    void stop();
    bool hasClient() const { return client_ != nullptr; }
    bool isClient(const MHVPClipboardClient* client) const;
    bool isClient(const HVPClientModule* module) const;
    YSmartPtr<HVPClipboardClient> client() const;
    bool isActive() const { return active_; }
    bool isReady() const { return ready_; }

    void didStart();
    // The channel failed: the session goes on without a clipboard, every flag of the entry off.
    void didFail(HVPSettings* entry);
    // The agent's capabilities: automatic synchronisation when the agent offers it and the
    // policy allows it, and then none of the user's own actions; promises as offered.
    void takeServerCaps(const YDictionary* caps, bool policyAllowsAutoSync, HVPSettings* entry);
    // The user turned automatic synchronisation on or off: true when it changed, with the
    // user's own actions following (what the agent allows, when not automatic).
    bool applyAutoSync(HVPSettings* current, HVPSettings* changed);

    // The exchanges: promises and data go only through a started client, a request through any.
    YResult sendPromises(HVClipboard* clipboard);
    YResult sendData(HVClipboard* clipboard);
    YResult sendDataRequest(HVClipboard* wanted);

private:
    const void* logObject_;
    YSmartPtr<HVPClipboardClient> client_;
    bool active_ = false;
    bool ready_ = false;
    // The agent offers the user's own send and request (its "getSetAvailable").
    bool userActionsOffered_ = false;
};
