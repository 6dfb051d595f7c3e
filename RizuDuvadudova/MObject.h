#pragma once
// Root of the interfaces. An interface part of an object forwards every object operation to
// the object that owns it, so a class implementing interfaces only overrides `object()` once
// for all of them (Y_IMPLEMENTS_INTERFACES), and its own operations serve both.

#include "RizuDuvadudova/YObject.h"

class MObject {
public:
    static const YClassName kClassName; // "MObject"

    virtual YObject* object() const = 0;

    YClassName className() const { return object()->className(); }
    bool isEqual(const YObject* other) const { return object()->isEqual(other); }
    uint64_t hash() const { return object()->hash(); }
    YSmartPtr<YString> description() const;
    YSmartPtr<YObject> copy() const { return object()->copy(); }
    YSmartPtr<YObject> mutableCopy() const { return object()->mutableCopy(); }
    void* cast(YClassName name) const { return object()->cast(name); }

    void retain() const { object()->retain(); }
    void release() const { object()->release(); }

protected:
    MObject() = default;
    ~MObject() = default;
};

void YInterfaceRetain(const MObject* interface);
void YInterfaceRelease(const MObject* interface);
int32_t YInterfaceRetainCount(const MObject* interface);

// The cast of an interface pointer itself: its own name and "MObject" give the interface
// pointer, nothing else does.
template <class M> void* YInterfaceCast(const M* interface, YClassName name)
{
    if (name == M::kClassName || name == MObject::kClassName) return const_cast<M*>(interface);
    return nullptr;
}

// In a class that mixes in interfaces: one owner for every interface part, and the object's own
// operations (not the interface forwarders) answer calls made on the class.
#define Y_IMPLEMENTS_INTERFACES()                                                                            \
public:                                                                                                      \
    YObject* object() const override { return const_cast<YObject*>(static_cast<const YObject*>(this)); }    \
    using YObject::retain;                                                                                   \
    using YObject::release;                                                                                  \
    using YObject::retainCount;                                                                              \
    using YObject::isEqual;                                                                                  \
    using YObject::hash;                                                                                     \
    using YObject::description;                                                                              \
    using YObject::copy;                                                                                     \
    using YObject::mutableCopy;
