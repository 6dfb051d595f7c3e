/*
 * Hands out a directory-lookup object made by a class factory. In this class the home and
 * documents paths both come from homeDirectory and the other lookups answer null, so callers must
 * check a path before using it.
 */
#include "RizuDuvadudova/YSystemDirectories.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"

const YClassName YSystemDirectories::kClassName = "YSystemDirectories";

void* YSystemDirectories::cast(YClassName name) const
{
    // Answers for its own name first and leaves other names to the base class, so casts to base
    // types keep working.
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSystemDirectories> YSystemDirectories::instance()
{
    return instanceWithFactory(YClassFactory::sharedFactory());
}

YSmartPtr<YSystemDirectories> YSystemDirectories::instanceWithFactory(YClassFactory* factory)
{
    if (!factory) return nullptr;
    // The cast makes the result null if the factory's object is not of this class.
    return YCast<YSystemDirectories>(factory->createInstance(true, kClassName, 0));
}

YSmartPtr<YString> YSystemDirectories::executablePath() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::logsDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::cachesDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::temporaryDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::volumesDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::userHomeDirectory() const
{
    return homeDirectory();
}
YSmartPtr<YString> YSystemDirectories::documentsDirectory() const
{
    return homeDirectory();
}
YSmartPtr<YString> YSystemDirectories::musicDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::picturesDirectory() const
{
    return nullptr;
}
YSmartPtr<YString> YSystemDirectories::moviesDirectory() const
{
    return nullptr;
}
