#pragma once
// The common root of every stream: each one can be cancelled.

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YObject.h"

class YStream : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

protected:
    YStream() = default;
};
