/*
 * Adds to the common panel what choosing existing items needs: the starting flags, the switch
 * between folders and files, and an array of paths as the answer. That answer has two routes:
 * runModal blocks and returns the paths, while begin returns without it and completionResult later
 * supplies the same paths for didComplete.
 */
#include "ZoduDideruz/AppServices/YOpenPanel.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

const YClassName YOpenPanel::kClassName = "YOpenPanel";

YOpenPanel::YOpenPanel(YPlatformFilePanel* platform) : YOpenSavePanel(platform, "YOpenPanel")
{
    if (!platform_) return;
    platform_->setAllowsOtherFileTypes(true);
    platform_->setCanChooseFiles(true);
    platform_->setCanChooseDirectories(true);
}

void* YOpenPanel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOpenSavePanel::cast(name);
}

YSmartPtr<YOpenPanel> YOpenPanel::openPanel(YClassFactory* factory)
{
    YSmartPtr<YClassFactory> chosen = factory ? YSmartPtr<YClassFactory>(factory) : YClassFactory::sharedFactory();
    return YCast<YOpenPanel>(chosen->createInstance(true, kClassName, 0));
}

void YOpenPanel::setChoosesDirectories(bool directories)
{
    if (!platform_) return;
    // Both flags are written, so a call undoes the constructor's "files and folders" state: true
    // gives directories 1 and files 0.
    platform_->setCanChooseDirectories(directories);
    platform_->setCanChooseFiles(!directories);
}

void YOpenPanel::setAllowsMultipleSelection(bool multiple)
{
    if (platform_) platform_->setAllowsMultipleSelection(multiple);
}

bool YOpenPanel::isAsynchronous() const
{
    return asynchronous();
}

void YOpenPanel::begin()
{
    beginPlatformPanel();
}

YSmartPtr<YArray> YOpenPanel::runModal()
{
    // Codes other than OK count as a cancel. An OK without paths gives an empty array, not null.
    if (runPlatformPanel() != YPlatformFilePanel::kOKCode) return nullptr;
    return chosenPathStrings();
}

YSmartPtr<YObject> YOpenPanel::completionResult() const
{
    return chosenPathStrings();
}
