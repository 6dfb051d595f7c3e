#include "RizuDuvadudova/YNull.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YNull::kClassName = "YNull";

YSmartPtr<YNull> YNull::null()
{
    return YCast<YNull>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

void YNull::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YNull::create);
}

YObject* YNull::create()
{
    return new YNull;
}

bool YNull::isEqual(const YObject* other) const
{
    return other == this;
}

uint64_t YNull::hash() const
{
    return 0;
}

void* YNull::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
