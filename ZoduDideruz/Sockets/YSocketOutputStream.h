#pragma once
// An output stream over a connected socket: blocking writes that wait for the socket to drain
// (the time-out bounds each wait for progress, not the whole write), and asynchronous writes
// queued in order and sent as the run loop reports the socket writable.

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YOutputStream.h"

class YMutableData;

class YSocketOutputStream : public YOutputStream, public MOutputStreamAsyncWrite, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YSocketOutputStream(YSocket* socket);
    ~YSocketOutputStream() override;
    static YSmartPtr<YSocketOutputStream> streamWithSocket(YSocket* socket);

    void* cast(YClassName name) const override;
    // The socket's description.
    YSmartPtr<YString> description() const override;

    // 0 when all bytes are out; -2 when the socket took nothing for the time-out; -3 when
    // cancelled meanwhile; the socket's failure otherwise.
    YResult write(const void* bytes, uint64_t length) override;
    // Sends what the socket takes now and returns without waiting for it to drain: 0 with the
    // count sent (possibly 0; a failure after some bytes went also gives 0 and their count, and
    // the next send meets it again); -3 when cancelled; the socket's failure otherwise.
    YResult writeWithoutWaiting(const void* bytes, uint64_t length, uint64_t* outCount);
    // Closes the socket (both directions of the connection); blocked writes answer -3.
    void cancel() override;
    YSmartPtr<YSocket> socket() const override;

    YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                       Completion* completion) override;
    void cancelAsyncWrite() override;
    // Bytes accepted by writeAsync and not sent yet.
    uint64_t pendingLength() const;

private:
    void onWriteEvent(YObject* source, int32_t events);
    // Under the mutex: stops watching and takes the completion out.
    YSmartPtr<Completion> endRegistration();

    YSmartPtr<YSocket> socket_;
    YSmartPtr<YMutableData> pending_;
    YSmartPtr<Completion> completion_;
    YSmartPtr<YRunLoop> runLoop_;
};
