#pragma once
// The RDP bytes that come through the gateway's tunnel, as an input stream for the TLS layer to
// the RDP server. Reads never block; the wait waits on the out channel, so a reader that waits is
// woken by the gateway's next bytes (which may turn out to be a control packet and no RDP bytes).

#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YInputStream.h"

class RdgInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RdgInputStream(rdpRdg* rdg) : rdg_(rdg) {}
    void* cast(YClassName name) const override;

    YResult waitForBytes(double seconds) override;
    // 0 with the count, -102 when no RDP bytes are there, -1 once the tunnel failed or closed.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;

private:
    YSmartPtr<rdpRdg> rdg_;
};
