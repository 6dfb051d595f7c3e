#pragma once
// Random bytes for cryptographic code, read as an input stream: the class-factory name of the
// service; the back end registered under it reads the kernel's generator.

#include "RizuDuvadudova/YInputStream.h"

class YRandomStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // A new instance of the registered back end, or null when none is registered.
    static YSmartPtr<YRandomStream> randomStream();

protected:
    YRandomStream() = default;
};
