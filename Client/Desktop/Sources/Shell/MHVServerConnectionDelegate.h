#pragma once
// What a session's server connection tells its owner (the dispatcher) about the session: its
// end or error, its initialisation, the framebuffer's progress and arrival, a ready file manager,
// focus changes and the viewer window's closing. Called on the main thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class HVServerConnection;
class YDictionary;
class YObject;

class MHVServerConnectionDelegate : public MObject {
public:
    static const YClassName kClassName; // "MHVServerConnectionDelegate"

    virtual void connectionError(HVServerConnection* connection, YResult code) = 0;
    virtual void connectionSequenceStarted(HVServerConnection* connection) = 0;
    // The viewer is made in this call.
    virtual void connectionInitialized(HVServerConnection* connection) = 0;
    virtual void connectionFramebufferProgress(HVServerConnection* connection, int32_t percent) = 0;
    virtual void connectionFramebufferFetched(HVServerConnection* connection) = 0;
    virtual void connectionFileManagerReady(HVServerConnection* connection, YObject* window) = 0;
    virtual void connectionFocused(HVServerConnection* connection) = 0;
    virtual void connectionUnfocused(HVServerConnection* connection) = 0;
    // The window state may be null.
    virtual void viewerWindowClosed(HVServerConnection* connection, YDictionary* windowState) = 0;
    virtual void connectionFirstWindowLoaded(HVServerConnection* connection) = 0;
    // The session's settings hold what was learned of the server (its strongest security, an
    // identity accepted for good), to be kept at once rather than when the session ends.
    virtual void connectionLearnedServerIdentity(HVServerConnection*) {}

protected:
    MHVServerConnectionDelegate() = default;
    ~MHVServerConnectionDelegate() = default;
};
