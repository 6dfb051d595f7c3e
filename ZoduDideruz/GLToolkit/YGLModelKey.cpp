/*
 * Compares and hashes a kind together with an optional object, so that equal keys get equal hashes
 * as long as the object's own isEqual and hash agree.
 */
#include "ZoduDideruz/GLToolkit/YGLModelKey.h"

const YClassName YGLModelKey::kClassName = "YGLModelKey";

YSmartPtr<YGLModelKey> YGLModelKey::create(int32_t kind, YObject* object)
{
    YSmartPtr<YGLModelKey> key(new YGLModelKey());
    key->kind_ = kind;
    key->object_ = object;
    return key;
}

void* YGLModelKey::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YGLModelKey::isEqual(const YObject* other) const
{
    const YGLModelKey* key = YCastPtr<YGLModelKey>(other);
    if (!key || key->kind_ != kind_) return false;
    if (!object_ || !key->object_) return !object_ && !key->object_;
    return object_->isEqual(key->object_.get());
}

uint64_t YGLModelKey::hash() const
{
    uint64_t kind = uint64_t(int64_t(kind_));
    if (!object_) return kind;
    // Kind 2 with an object hash of 10 gives 62 + 10 + 22103 = 22175; the unsigned sum wraps on
    // overflow.
    return kind * 31 + object_->hash() + 22103;
}
