#pragma once
// The key of a shared model in the vertex repository: a kind and an optional object (the
// object's own equality decides between keys of one kind).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLModelKey : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLModelKey> create(int32_t kind, YObject* object);
    void* cast(YClassName name) const override;
    // Equal kinds, and either no object on both sides or equal objects.
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;

    int32_t kind() const { return kind_; }
    YObject* keyObject() const { return object_.get(); }

private:
    YGLModelKey() = default;

    int32_t kind_ = 0;
    YSmartPtr<YObject> object_;
};
