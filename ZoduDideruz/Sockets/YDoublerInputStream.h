#pragma once
// The second half of a tee: serves the copy that a YSourceStreamDoubler keeps of what it read,
// in the same order. It never reads the source itself and never waits.

#include "RizuDuvadudova/YInputStream.h"

class YSourceStreamDoubler;

class YDoublerInputStream : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YDoublerInputStream(YSourceStreamDoubler* doubler);
    void* cast(YClassName name) const override;

    // 0 when the copy holds bytes, else -102, at once.
    YResult waitForBytes(double seconds) override;
    // Takes from the copy; 0, with a count of 0 when it is empty.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;

private:
    YSmartPtr<YSourceStreamDoubler> doubler_;
};
