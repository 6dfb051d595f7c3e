#pragma once
// The abstract video output: a recursive mutex for its subclasses and the MVideoOut face.

#include "Engine/HVP/Client/VideoClient/MVideoOut.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class YVideoOut : public YObject, public MVideoOut {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override;

protected:
    YVideoOut() = default;
    YMutexInline mutex_;
};
