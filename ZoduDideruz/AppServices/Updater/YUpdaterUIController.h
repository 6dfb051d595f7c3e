#pragma once
// What the updater shows the user, through whatever implementation the class factory holds under
// this name (none: the updater works unseen). Main thread only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YUpdaterUIController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Brings the current updater window to the front.
    virtual void show() = 0;
    virtual void appcastURLChanged() = 0;
    virtual void showError(int32_t code) = 0;
    // An interactive check has started.
    virtual void showChecking() = 0;
    // No newer version; the feed's version text ("1.2 (1200)").
    virtual void showUpToDate(const YString* version) = 0;
    virtual void showDownloading() = 0;
    // The total is UINT64_MAX when the size is unknown.
    virtual void setProgress(uint64_t received, uint64_t total) = 0;
    virtual void showReadyToInstall() = 0;
    virtual void showNewUpdate(const YString* newVersion, const YString* currentVersion) = 0;
    // Release notes (HTML) or one of the updater's fixed messages.
    virtual void setChangelog(const YString* text) = 0;
    virtual void setSkippedVersion(int32_t build) = 0;
    // The remembered skipped build, 0 when none.
    virtual int32_t skippedVersion() = 0;

protected:
    YUpdaterUIController() = default;
};
