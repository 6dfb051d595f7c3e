#pragma once
// Keeps the TLS engine initialised while any instance lives; every TLS session holds one.

#include "RizuDuvadudova/YObject.h"

class YOpenSSLHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YOpenSSLHelper();
    ~YOpenSSLHelper() override;
    void* cast(YClassName name) const override;

    static void registerClass();
    // Through the class factory; null when the class is not registered.
    static YSmartPtr<YOpenSSLHelper> create();
    static int64_t instanceCount();

private:
    static YObject* make();
};
