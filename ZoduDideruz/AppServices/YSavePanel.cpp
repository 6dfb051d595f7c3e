/*
 * Shows a save dialog over a platform panel either modally, where runModal returns the path
 * itself, or through begin, where completionResult supplies it; both answers are read by
 * chosenPath.
 */
#include "ZoduDideruz/AppServices/YSavePanel.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

const YClassName YSavePanel::kClassName = "YSavePanel";

YSavePanel::YSavePanel(YPlatformFilePanel* platform) : YOpenSavePanel(platform, "YSavePanel")
{
    if (platform_) platform_->setAllowsOtherFileTypes(true);
}

void* YSavePanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOpenSavePanel::cast(name);
}

YSmartPtr<YSavePanel> YSavePanel::savePanel(YClassFactory* factory)
{
    // Wrapping the caller's raw pointer gives both branches of the conditional one type.
    YSmartPtr<YClassFactory> chosen = factory ? YSmartPtr<YClassFactory>(factory) : YClassFactory::sharedFactory();
    return YCast<YSavePanel>(chosen->createInstance(true, kClassName, 0));
}

bool YSavePanel::isAsynchronous() const
{
    return asynchronous();
}

void YSavePanel::begin()
{
    beginPlatformPanel();
}

YSmartPtr<YString> YSavePanel::runModal()
{
    if (runPlatformPanel() != YPlatformFilePanel::kOKCode) return nullptr;
    return chosenPath();
}

YSmartPtr<YString> YSavePanel::chosenPath() const
{
    YSmartPtr<YArray> paths = chosenPathStrings();
    // An empty list gives null instead of reading index 0; of several paths just the first counts.
    return paths->count() > 0 ? paths->objectAtIndexAs<YString>(0) : nullptr;
}

YSmartPtr<YObject> YSavePanel::completionResult() const
{
    return chosenPath();
}
