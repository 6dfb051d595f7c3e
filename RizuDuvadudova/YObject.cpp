/*
 * Gives the answers of an object that overrides nothing: equality and hash by address, the class
 * name as description, and null for a copy. References taken through an interface are passed on by
 * object() to the owner's count, so an object and its interface parts share one lifetime.
 */
#include "RizuDuvadudova/YObject.h"

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YString.h"

const YClassName YObject::kClassName = "YObject";
const YClassName YObject::kMObjectName = "MObject";
// Shares the pointer instead of repeating the text, because cast compares names by address. It
// must follow kMObjectName, which it reads.
const YClassName MObject::kClassName = YObject::kMObjectName;

YObject::~YObject() = default;

void* YObject::operator new(size_t size) { return YMalloc(size); }
void YObject::operator delete(void* pointer) { YFree(pointer); }

YClassName YObject::className() const { return kClassName; }
YObject* YObject::object() const { return const_cast<YObject*>(this); }
bool YObject::isEqual(const YObject* other) const { return other == this; }
// Fits the identity test in isEqual; a class that compares by value must override both, or equal
// objects could hash differently.
uint64_t YObject::hash() const { return reinterpret_cast<uintptr_t>(this); }

YSmartPtr<YString> YObject::description() const { return YString::stringWithUTF8String(className()); }

YSmartPtr<YObject> YObject::copy() const { return nullptr; }
YSmartPtr<YObject> YObject::mutableCopy() const { return nullptr; }

void* YObject::cast(YClassName name) const
{
    if (name == kClassName || name == kMObjectName) return self();
    return nullptr;
}

void* YObject::nativeObject() const { return nullptr; }

bool YObject::equalObjects(const YObject* a, const YObject* b)
{
    // With a null on either side, only two nulls are equal, and isEqual is never called through a
    // null pointer.
    if (!a || !b) return a == b;
    return a->isEqual(b);
}

bool YEqualObjects(const YObject* a, const YObject* b) { return YObject::equalObjects(a, b); }

YSmartPtr<YString> MObject::description() const { return object()->description(); }

void YInterfaceRetain(const MObject* interface)
{
    if (interface) interface->object()->retain();
}
void YInterfaceRelease(const MObject* interface)
{
    if (interface) interface->object()->release();
}
int32_t YInterfaceRetainCount(const MObject* interface)
{
    return interface ? interface->object()->retainCount() : 0;
}
