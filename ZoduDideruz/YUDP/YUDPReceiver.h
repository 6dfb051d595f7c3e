#pragma once
// The receiver thread of one datagram socket: it waits for datagrams, parses them and hands
// each to the target registered for its sender's endpoint, else to the listening target; once
// it has read what was waiting at the socket (or kBatch datagrams of it), each target handed
// data in that batch hears of its end. A listening socket and the sockets it accepted share one
// receiver. Targets are not retained;
// they remove themselves before they go. Destroying the receiver stops the thread and closes
// the datagram socket.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MYUDPPacketTarget;
class YSocket;
class YSocketEndpoint;
class YThread;
struct YUDPPacket;

class YUDPReceiver : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The most datagrams handed over before the targets hear of a batch.
    static constexpr size_t kBatch = 32;

    explicit YUDPReceiver(YSocket* datagramSocket);
    // With its first target already registered (for `peer`, or as the listening target when the
    // peer is null), so that a socket holding its own mutex can make and start its receiver
    // without taking the receiver's, which ranks above it.
    YUDPReceiver(YSocket* datagramSocket, MYUDPPacketTarget* target, const YSocketEndpoint* peer);
    ~YUDPReceiver() override;
    void* cast(YClassName name) const override;

    // Starts the thread once: 0, or -1 when it cannot run.
    YResult start();
    // Datagrams from `peer` go to `target` (the first one registered for an equal endpoint).
    void addTarget(MYUDPPacketTarget* target, const YSocketEndpoint* peer);
    void removeTarget(MYUDPPacketTarget* target);
    void setListeningTarget(MYUDPPacketTarget* target);

    YSocket* datagramSocket() const { return socket_; }

private:
    struct Registration {
        MYUDPPacketTarget* target;
        YSmartPtr<YSocketEndpoint> peer;
    };

    void run();
    // Reads every queued datagram; the last read's result.
    YResult drain();
    // Tells the targets handed data or a shift since the last batch.
    void endBatch();
    void noteBatched(MYUDPPacketTarget* target);
    void dispatch(YUDPPacket* packet, const YSocketEndpoint* from);
    void stopThread();

    // Guards the targets and the dispatch; the thread has a mutex of its own, which ranks below
    // every other.
    YMutexInline mutex_;
    YMutexInline threadMutex_;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YSocketEndpoint> from_;
    YSmartPtr<YThread> thread_;
    MYUDPPacketTarget* listening_ = nullptr;
    std::vector<Registration> registrations_;
    // The targets handed data or a shift in the batch being read.
    std::vector<MYUDPPacketTarget*> batched_;
    // The datagram and the record it parses into, reused by every read.
    uint8_t buffer_[2048];
    std::unique_ptr<YUDPPacket> packet_;
};
