#pragma once
// The Apple file copy sessions of one VNC connection: it numbers them from 0, routes the server's
// commands to them by id, lets uploads send in list order as the connection's output drains, and
// reports every change of every session to the transfer supervisor by posting
// "HVFTSessionStateNofication" on the main thread (the manager's id as sender). It stops a
// session when the supervisor posts "HVFTSupervisorWantsToStopSession" for it.
//
// The session list is reached from the connection's thread, the main thread and the transmit
// threads; the manager's recursive mutex guards it, and sessions call back without holding
// their own.

#include "Engine/RFB/RFBAppleFileTransferManager.h"

#include <cstdint>
#include <mutex>
#include <vector>

class RFBAppleFileTransferSession;
class YDictionary;
class YNotification;

class RFBAppleFileTransferManagerImpl : public RFBAppleFileTransferManager {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kStateNotification = "HVFTSessionStateNofication";
    static constexpr const char* kStopNotification = "HVFTSupervisorWantsToStopSession";
    enum State : int32_t { kStarting = 0, kCalculatingSize = 1, kTransferring = 2, kStopped = 3, kFinished = 4 };

    static void registerClass();
    static YObject* create();

    RFBAppleFileTransferManagerImpl();
    ~RFBAppleFileTransferManagerImpl() override;
    void* cast(YClassName name) const override;

    void setUp(RFBNetworkDest* writer, const YString* serverName) override;
    void sendItems(const YArray* localPaths, const YString* serverFolder) override;
    void retrieveItems(const YArray* serverPaths, const YString* localFolder) override;
    void routeCommand(uint32_t sessionId, uint16_t command, const YData* payload) override;
    void outputDrained() override;
    bool hasSessions() const override;
    void cancelAll() override;

    int64_t managerId() const { return reinterpret_cast<int64_t>(this); }
    uint64_t sessionCount() const;

    // From the sessions.
    void sessionCalculatingSize(uint32_t sessionId);
    void sessionSizeKnown(uint32_t sessionId, uint64_t totalSize);
    void sessionProgress(uint32_t sessionId, uint64_t bytesDone);
    void sessionStopped(uint32_t sessionId, uint16_t errorCode);
    void sessionFinished(uint32_t sessionId, uint16_t errorCode, const YString* name, const YString* revealPath);

private:
    void supervisorWantsToStopSession(YNotification* notification);
    YSmartPtr<RFBAppleFileTransferSession> createSession();
    YSmartPtr<RFBAppleFileTransferSession> findSession(uint32_t sessionId);
    bool removeSession(uint32_t sessionId);
    void post(uint32_t sessionId, int32_t state, YDictionary* keys);

    mutable std::recursive_mutex mutex_;
    std::vector<YSmartPtr<RFBAppleFileTransferSession>> sessions_;
    YSmartPtr<RFBNetworkDest> writer_;
    YSmartPtr<YString> serverName_;
    uint32_t nextSessionId_ = 0;
    bool observing_ = false;
};
