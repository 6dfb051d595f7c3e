#pragma once
// A POSIX pipe whose two ends are file handles; each end closes its descriptor when its handle
// is destroyed.

#include "RizuDuvadudova/YFileHandle.h"
#include "RizuDuvadudova/YObject.h"

class YPipe : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new, open pipe; null when no descriptors could be made.
    static YSmartPtr<YPipe> pipe();

    void* cast(YClassName name) const override;

    virtual YResult open() = 0;
    virtual YSmartPtr<YFileHandle> readHandle() const = 0;
    virtual YSmartPtr<YFileHandle> writeHandle() const = 0;

protected:
    YPipe() = default;
};
