#pragma once
// The plaintext output side of a TLS stream.

#include "RizuDuvadudova/YOutputStream.h"

class YSSLOutputStream : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    YSSLOutputStream() = default;
};
