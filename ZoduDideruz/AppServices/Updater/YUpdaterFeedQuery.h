#pragma once
// Who asks the update feed: the application's name, version and build (the running build is
// what a feed item must beat) and the query the feed address carries: "a" name:version:build,
// "si" the system, "f" "dark" for a dark appearance, and at each check "uid" and "ts".

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YUpdaterFeedQuery {
public:
    YUpdaterFeedQuery();

    void setApplicationInfo(const YString* name, const YString* version, int32_t build);
    void setSystemInfo(const YString* text);
    void setDarkAppearance(bool dark);
    bool darkAppearance() const;

    YSmartPtr<YString> applicationName() const { return applicationName_; }
    YSmartPtr<YString> currentVersion() const { return currentVersion_; }
    int32_t currentBuild() const { return currentBuild_; }

    // The feed's address with the query, stamped with the device's identifier ("unknown" without
    // one) and the time in seconds.
    YSmartPtr<YString> feedAddress(const YString* appcastURL, const YString* deviceUID, uint32_t time);

private:
    YSmartPtr<YString> applicationName_;
    int32_t currentBuild_ = 1;
    YSmartPtr<YString> currentVersion_;
    YSmartPtr<YMutableDictionary> queryParameters_;
};
