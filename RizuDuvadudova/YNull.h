#pragma once
// The shared placeholder for "no value" inside containers.

#include "RizuDuvadudova/YObject.h"

class YNull : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The one shared instance, made by the class factory.
    static YSmartPtr<YNull> null();
    static void registerClass();
    static YObject* create();

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    void* cast(YClassName name) const override;
};
