#pragma once
// The RDP bytes to the server, as an output stream for the TLS layer: each write goes out as
// TsProxySendToServer calls, as many as keep each request within the gateway's fragment size.

#include "RDP/gateway/Tsg.h"

#include "RizuDuvadudova/YOutputStream.h"

class TsgOutputStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit TsgOutputStream(rdpTsg* tsg) : tsg_(tsg) {}
    void* cast(YClassName name) const override;

    // 0 when every byte went out, -1 otherwise; a write that took more than 10 ms is logged.
    YResult write(const void* bytes, uint64_t length) override;

private:
    YSmartPtr<rdpTsg> tsg_;
};
