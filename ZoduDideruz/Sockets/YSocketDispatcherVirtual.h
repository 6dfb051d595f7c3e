#pragma once
// Many independent byte-stream connections over one pair of streams. Every frame on the link is
// a 5-byte little-endian header (type, 16-bit connection number, 16-bit payload length) and its
// payload: 0 connection request (payload: the 2-byte target port), 1 accept, 2 reject, 3 data,
// 4 disconnect, 5 error (the number is unknown to the sender). Frames go out through a buffered
// output stream; a reader thread ("YSocketDispatcherVirtualReader") takes the incoming ones
// apart and hands them to the handles. The sockets it makes (YSocketVirtual) are the face of
// one handle each.
//
// A reader that does not read holds up the whole link: the reader thread waits for room in that
// one handle before it reads the next frame of any connection.
//
// Lock order: socket, dispatcher, handle.

#include "ZoduDideruz/Sockets/YSocketHandleVirtual.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YOutputStream.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class YDestStreamingBuffer;
class YSocket;
class YSocketVirtual;
class YThread;

class YSocketDispatcherVirtual : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum FrameType : uint8_t { kRequest = 0, kAccept = 1, kReject = 2, kData = 3, kDisconnect = 4, kError = 5 };
    static constexpr size_t kHeaderLength = 5;
    static constexpr int64_t kOutputCapacity = 131072;
    // A data frame leaves 65536 bytes of the output buffer free, so it takes at most the free
    // space less 65541 (65531 bytes on an idle link). The buffer counts as writable from one byte
    // more than that on, so that "writable" always means a frame of at least one byte fits: at
    // exactly 65541 free bytes a writer would be told both to go ahead and to wait, and spin.
    static constexpr int64_t kOutputReserve = 65541;
    static constexpr int64_t kOutputLowWater = kOutputReserve + 1;
    // How many numbers of connections closed here are remembered until the peer's disconnect
    // for them arrives; frames the peer sent before it saw ours are dropped quietly.
    static constexpr size_t kClosedNumbersRemembered = 1024;

    // Over the link's streams (retained); reading starts with start.
    static YSmartPtr<YSocketDispatcherVirtual> dispatcherWithStreams(YInputStream* input, YOutputStream* output);
    YSocketDispatcherVirtual(YInputStream* input, YOutputStream* output);
    ~YSocketDispatcherVirtual() override;
    void* cast(YClassName name) const override;

    // Makes and starts the reader thread, once.
    YResult start();
    // Once: the link's streams are closed, the reader ends, and every handle fails with -3.
    void cancel();
    // The reader's loop on the calling thread, until the link ends, fails or is cancelled (the
    // reader thread runs it; a test may run it directly over a finite input).
    void readFrames();

    // A new unbound socket (port 0), or one with the port set; null once cancelled or failed.
    YSmartPtr<YSocketVirtual> socket();
    YSmartPtr<YSocketVirtual> socketWithPort(uint16_t port);

    // The operations of the sockets; each answers -103 once the dispatcher is cancelled or failed.
    YResult bind(YSocketHandleVirtual* handle, uint16_t port);
    YResult connect(YSocketHandleVirtual* handle, uint16_t port);
    YResult accept(YSocketHandleVirtual* listening, YSmartPtr<YSocket>* inOutSocket);
    // One data frame of at most what the output buffer takes above its low-water mark (65531
    // bytes on an idle link); -101 when there is no room now. Nothing to send gives 0 and count 0.
    YResult sendData(YSocketHandleVirtual* handle, const void* bytes, uint64_t length, uint64_t* outCount);
    YResult sendDisconnect(YSocketHandleVirtual* handle);
    // 0 once the output buffer has its low-water room, waiting up to the time-out; -101 when it
    // has not; -3 when closed; the link's write failure.
    YResult pollWrite(double timeout);
    // Waits until every frame queued has gone to the link (or the link failed or closed).
    YResult flush();
    // The socket over the handle goes: a connected one tells the peer, and the handle leaves.
    void socketWentAway(YSocketHandleVirtual* handle);

private:
    // With callerSends the caller hands the frame to the link itself (sendFromCaller) once it
    // has let go of the dispatcher's lock.
    YResult sendFrame(uint8_t type, uint16_t number, const void* payload, uint16_t length, bool callerSends = false);
    bool isOver() const { return cancelled_.load() || failed_.load(); }
    // Reads exactly `length` bytes; time-outs before the first byte give -2, after it the read
    // goes on (a frame is never cut).
    YResult readExactly(uint8_t* buffer, uint64_t length, bool headerStart);
    // Until the bytes received and not yet taken apart are at least `needed`: what the link holds
    // now is taken in one read, as far as it fits, and only what is still short is waited for
    // (as readExactly does). So a busy link costs one read for many frames, not two a frame.
    YResult receiveAtLeast(size_t needed, bool headerStart);
    YResult handleFrame(const uint8_t* header, const uint8_t* payload, uint16_t length);
    YResult handleRequest(const uint8_t* header, uint16_t number, const uint8_t* payload, uint16_t length);
    YResult handleAccept(uint16_t number);
    YResult handleReject(uint16_t number);
    YResult handleData(uint16_t number, const uint8_t* payload, uint16_t length);
    YResult handleDisconnect(uint16_t number);
    void failAll(YResult code);
    void onWriteFailure(YDestStreamingBuffer* buffer, YResult result);
    // Under the mutex.
    YSmartPtr<YSocketHandleVirtual> findHandle(YVirtualSocketState state, uint16_t number) const;
    bool numberInUse(uint16_t number) const;
    bool forgetClosedNumber(uint16_t number);
    void rememberClosedNumber(uint16_t number);
    void removeHandle(YSocketHandleVirtual* handle);
    YSmartPtr<YSocketHandleVirtual> newHandle();

    mutable YMutexInline mutex_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YDestStreamingBuffer> output_;
    YSmartPtr<YThread> reader_;
    std::vector<YSmartPtr<YSocketHandleVirtual>> handles_;
    // The bytes received from the link: frames are taken apart in place, from receivedStart_ to
    // receivedEnd_. Only the reader touches them.
    std::vector<uint8_t> received_;
    size_t receivedStart_ = 0;
    size_t receivedEnd_ = 0;
    uint16_t counter_ = 0;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> failed_{false};
    // Numbers of connections closed here whose end the peer has not confirmed, and of connects
    // given up before the peer answered, oldest first.
    std::deque<uint16_t> closedNumbers_;
    std::deque<uint16_t> abandonedConnects_;
};
