#pragma once
// A host text (a name or a numeric address) with a port: what callers name before any lookup.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YHostEndpoint : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHostEndpoint(YString* host, int64_t port) : host_(host), port_(port) {}

    // Null for a null host.
    static YSmartPtr<YHostEndpoint> endpointWithHost(const YString* host, int32_t port);

    void* cast(YClassName name) const override;
    // Same host text (case counts) and same port.
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // "<host>:<port>".
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> host() const { return host_; }
    int64_t port() const { return port_; }

private:
    YSmartPtr<YString> host_;
    int64_t port_;
};
