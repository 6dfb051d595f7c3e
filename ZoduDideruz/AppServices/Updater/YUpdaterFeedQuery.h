#pragma once
// Who asks the update feed: the application's name, version and build (the running build is
// what a feed item must beat) and the query the feed address carries: "a" name:version:build,
// "si" the system, "f" "dark" for a dark appearance, and at each check "uid" and "ts". The "uid" is
// the installation's own random identifier, made once and kept in the settings: nothing derived
// from the machine, so that two installations on one machine, or one reinstalled, are not linked.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YAppSettings;

class YUpdaterFeedQuery {
public:
    // The settings key of the installation's identifier.
    static constexpr const char* kInstallationIdentifierKey = "YUpdaterInstallationID";

    YUpdaterFeedQuery();

    void setApplicationInfo(const YString* name, const YString* version, int32_t build);
    void setSystemInfo(const YString* text);
    void setDarkAppearance(bool dark);
    bool darkAppearance() const;

    YSmartPtr<YString> applicationName() const { return applicationName_; }
    YSmartPtr<YString> currentVersion() const { return currentVersion_; }
    int32_t currentBuild() const { return currentBuild_; }

    // The feed's address with the query, stamped with the installation's identifier ("unknown"
    // without one) and the time in seconds.
    YSmartPtr<YString> feedAddress(const YString* appcastURL, const YString* installationID, uint32_t time);

    // The identifier kept in the store (32 lowercase hexadecimal digits), made from getrandom()
    // and stored there when it holds none of that form; null without a store or random bytes.
    static YSmartPtr<YString> installationIdentifier(YAppSettings* settings);

private:
    YSmartPtr<YString> applicationName_;
    int32_t currentBuild_ = 1;
    YSmartPtr<YString> currentVersion_;
    YSmartPtr<YMutableDictionary> queryParameters_;
};
