#pragma once
// Serves one send session on the file client's worker thread: counts the items (the totals go to
// the agent first), walks them into the channel with HVPFileSendTree and ends with a finish, or
// with a status carrying the failure or the cancel. The client's mutex is held throughout but
// for the count, each folder listing, each chunk read and each flow-control pause; after every
// one of them a cancel of the session or of the worker stops the walk.

#include "Engine/HVP/Client/FileClient/HVPFileSendTree.h"

#include <cstdint>
#include <string>

class HVPFileClient;
class HVPFileClientSessionJob;
class YMutexInline;

class HVPFileClientSessionSender : public HVPFileSendTree::Observer {
public:
    // The longest flow-control wait while the transport is full (it ends as soon as there is
    // room where the transport tells), between checks for a cancel.
    static constexpr uint32_t kFlowControlPollMicroseconds = 10000;

    // `mutex` is the client's, held once by the caller.
    HVPFileClientSessionSender(HVPFileClient* client, HVPFileClientSessionJob* job, YMutexInline* mutex);
    void serve();

    void itemStarted(int32_t kind, const std::string& itemPath) override;
    void itemSent(int32_t kind) override;
    void beforeBlocking() override;
    YResult afterBlocking() override;
    YResult readyToSend() override;
    void bytesSent(uint64_t count) override;

private:
    bool stopped();
    YResult sendAll();
    void end(YResult result);

    HVPFileClient* client_;
    HVPFileClientSessionJob* job_;
    YMutexInline* mutex_;
};
