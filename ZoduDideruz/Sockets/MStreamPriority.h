#pragma once
// An output stream whose bytes are served before those of streams of lower priority.

#include "RizuDuvadudova/MObject.h"

class MStreamPriority : public MObject {
public:
    static const YClassName kClassName; // "MStreamPriority"

    virtual void setPriority(int32_t priority) = 0;
    virtual int32_t priority() const = 0;

protected:
    MStreamPriority() = default;
    ~MStreamPriority() = default;
};
