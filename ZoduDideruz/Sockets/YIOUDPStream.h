#pragma once
// Hands the datagrams of a UDP socket to a delegate on a run loop's thread. Each start asks for
// one more datagram: a delegate that wants them all calls start again from its call. The
// datagram buffer is reused for every datagram (copy what you keep). A datagram longer than the
// buffer is dropped with a log line rather than handed over cut.

#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YMutableData.h"

class YIOUDPStream : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // (stream, sender or null, datagram or null, result); an error comes with null sender and data.
    using Delegate = YSelectorMethod<YIOUDPStream*, YSocketEndpoint*, YData*, YResult>;
    static constexpr uint64_t kDatagramCapacity = 2048;

    explicit YIOUDPStream(YSocket* socket);
    ~YIOUDPStream() override;

    void* cast(YClassName name) const override;

    void start(YRunLoop* runLoop, Delegate* delegate);
    void stop();
    bool isRegistered() const { return registered_; }

private:
    void readable(YObject* source, int32_t events);
    void removeRegistration();

    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YMutableData> buffer_;
    YSmartPtr<Delegate> delegate_;
    bool registered_ = false;
    bool armed_ = false;
};
