#pragma once
// The transport of a VNC reader: the source it reads the server's messages from (over the
// session's input stream), the dest its own messages go out through, and the reads every message
// is made of. A length the server chooses is read whole or, past a cap, kept up to the cap and
// the rest dropped a bounded chunk at a time, so the next message is found where it should be.
//
// Once an Apple server said its local user closed the connection no server message is read
// any more. Only the session thread reads and attaches; cancel may come from any thread and
// reaches a blocked read or write.

#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class YInputStream;
class YOutputStream;

class RFBClientStreams {
public:
    // The reader its log lines are told under.
    explicit RFBClientStreams(const void* logContext);
    ~RFBClientStreams();
    RFBClientStreams(const RFBClientStreams&) = delete;
    RFBClientStreams& operator=(const RFBClientStreams&) = delete;

    // A new source over the input (replacing any old one), and a new dest when an output is given
    // (the old one stays otherwise).
    void attach(YInputStream* input, YOutputStream* output);
    RFBNetworkSource* source() const { return source_.get(); }
    RFBNetworkDest* dest() const { return dest_.get(); }
    // The source with a reference of the caller's own, for a wait outside the reader's lock.
    YSmartPtr<RFBNetworkSource> retainedSource() const { return source_; }
    // The network buffer of the source (readCapped's text); null without a source.
    uint8_t* buffer() const { return source_ ? source_->buffer() : nullptr; }

    // Exactly that many bytes: 0, the stream's code, or -1 without a source.
    YResult readBytes(void* destination, uint64_t length);
    YResult readU8(uint8_t* value);
    YResult readU16(uint16_t* value);
    YResult readU32(uint32_t* value);
    // Reads and drops n bytes a bounded chunk at a time.
    YResult skipBytes(uint64_t length);
    // At most `cap` of `length` bytes into the network buffer (zero-terminated), the rest
    // dropped; the kept count through `kept`.
    YResult readCapped(uint64_t length, uint64_t cap, uint64_t* kept);

    // The server's local user closed the connection: no server message is read from now on.
    void stopMessages() { messagesStopped_ = true; }
    bool messagesStopped() const { return messagesStopped_; }

    // Wakes a blocked read and a blocked write.
    void cancel();

private:
    const void* logContext_;
    YSmartPtr<RFBNetworkSource> source_;
    YSmartPtr<RFBNetworkDest> dest_;
    bool messagesStopped_ = false;
};
