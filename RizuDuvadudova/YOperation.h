#pragma once
// A unit of work for the operation queue. main does the work and is expected to test
// isCancelled between its steps; cancelling never interrupts it.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class YOperation : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual void main() = 0;
    // Marks the operation cancelled, then asks the shared queue to cancel it if it is running.
    virtual void cancel();
    virtual bool isCancelled() const;
    // Marks it cancelled and nothing else.
    void setCancelled();

protected:
    YOperation() = default;

    mutable YMutexInline mutex_;

private:
    bool cancelled_ = false;
};
