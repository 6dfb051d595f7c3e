#pragma once
// The RDP bytes of the receive pipe, as an input stream for the TLS layer to the RDP server.
// Reads never block; the wait waits on the OUT channel, so a reader that waits is woken by the
// gateway's next bytes (which may turn out to be no pipe bytes).

#include "RDP/gateway/Tsg.h"

#include "RizuDuvadudova/YInputStream.h"

class TsgInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit TsgInputStream(rdpTsg* tsg) : tsg_(tsg) {}
    void* cast(YClassName name) const override;

    YResult waitForBytes(double seconds) override;
    // 0 with the count, -102 when no pipe bytes are there, -1 on failure.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;

private:
    YSmartPtr<rdpTsg> tsg_;
};
