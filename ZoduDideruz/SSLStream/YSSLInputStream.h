#pragma once
// The plaintext input side of a TLS stream.

#include "RizuDuvadudova/YInputStream.h"

class YSSLInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    YSSLInputStream() = default;
};
