#pragma once
// The plaintext input side of a TLS stream: each read or wait first completes the handshake
// (blocking), then reads records without blocking. A run loop watching it watches the
// underlying input.

#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"
#include "ZoduDideruz/SSLStream/YSSLInputStream.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"

class YOpenSSLInputStream : public YSSLInputStream, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YOpenSSLInputStream(YSSL* core, YInputStream* input, YOutputStream* output);
    void* cast(YClassName name) const override;

    YResult waitForBytes(double seconds) override;
    // 0 with the count; -102 when no whole record is there; -103 after the peer's close-notify;
    // -1 when the connection ended without it or failed; -3 once cancelled; the kept peer-check
    // failure after a rejected handshake.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    // Also cancels both underlying streams.
    void cancel() override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    YSmartPtr<YSocket> socket() const override;

private:
    YSmartPtr<YSSL> core_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    bool cancelled_ = false;
};
