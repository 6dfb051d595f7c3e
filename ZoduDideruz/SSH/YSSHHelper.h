#pragma once
// Keeps the SSH library (and the TLS engine beneath it) initialised while any instance lives;
// every SSH session holds one. Made through the class factory under "YSSHHelper".

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"

#include "RizuDuvadudova/YObject.h"

class YSSHHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YSSHHelper();
    ~YSSHHelper() override;
    void* cast(YClassName name) const override;

    static void registerClass();
    // Null when the class is not registered.
    static YSmartPtr<YSSHHelper> create();
    static int64_t instanceCount();

private:
    static YObject* make();

    YSmartPtr<YOpenSSLHelper> openSSL_;
};
