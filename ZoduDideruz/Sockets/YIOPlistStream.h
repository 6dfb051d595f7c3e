#pragma once
// Property-list messages over a stream pair on a run loop: each message is the body's length as
// an unsigned 32-bit little-endian number followed by the body, one object as a binary property
// list. A body longer than the maximum (16 MiB unless the owner sets another; 0 for none) is
// refused before anything of its size is allocated.

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YIOStream.h"

class YIOPlistStream : public YObject, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // (plist stream, write result).
    using SendCompletion = YSelectorMethod<YIOPlistStream*, YResult>;
    // (plist stream, object or null, result): -1 for a body that does not parse or a length
    // above the maximum, -103 at the end, or the read's failure.
    using ReceiveDelegate = YSelectorMethod<YIOPlistStream*, YObject*, YResult>;
    static constexpr uint64_t kDefaultMaximumBodyLength = 16 * 1024 * 1024;

    YIOPlistStream(YRunLoop* runLoop, YInputStream* input, YOutputStream* output, const char* tag);
    ~YIOPlistStream() override;
    static YSmartPtr<YIOPlistStream> streamWithStreams(YRunLoop* runLoop, YInputStream* input,
                                                       YOutputStream* output, const char* tag);
    static YSmartPtr<YIOPlistStream> streamWithSocket(YRunLoop* runLoop, YSocket* socket, const char* tag);

    void* cast(YClassName name) const override;

    void send(const YObject* object, SendCompletion* completion);
    // Receives exactly one message; call again for the next.
    void receive(ReceiveDelegate* delegate);
    void stop();

    void setMaximumBodyLength(uint64_t length) { maximumBodyLength_ = length; }
    uint64_t maximumBodyLength() const { return maximumBodyLength_; }
    YSmartPtr<YSocket> socket() const override;

private:
    void headerRead(YIOStream* stream, YData* data, YResult result);
    void bodyRead(YIOStream* stream, YData* data, YResult result);
    void sent(YIOStream* stream, YResult result);
    void deliver(YObject* object, YResult result);

    YSmartPtr<YIOStream> stream_;
    uint64_t maximumBodyLength_ = kDefaultMaximumBodyLength;
    YSmartPtr<YIOStream::ReadCompletion> headerReader_;
    YSmartPtr<YIOStream::ReadCompletion> bodyReader_;
    YSmartPtr<YIOStream::WriteCompletion> sentHandler_;
    YSmartPtr<ReceiveDelegate> receiveDelegate_;
    YSmartPtr<SendCompletion> sendCompletion_;
};
