#pragma once
// The RDP bytes that go through the gateway's tunnel, as an output stream for the TLS layer to
// the RDP server: each write goes out in data packets on the in channel.

#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YOutputStream.h"

class RdgOutputStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RdgOutputStream(rdpRdg* rdg) : rdg_(rdg) {}
    void* cast(YClassName name) const override;

    // 0 when every byte went out, -1 otherwise.
    YResult write(const void* bytes, uint64_t length) override;

private:
    YSmartPtr<rdpRdg> rdg_;
};
