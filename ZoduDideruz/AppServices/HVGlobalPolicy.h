#pragma once
// The process-wide policy: four fixed switches that decide whether the cloud service may be used
// and how new remote sessions are set up. The policy object is the class factory's shared
// instance of "HVGlobalPolicy"; a program without one runs with the permissive answers of the
// static readers below, so only a policy that is installed can forbid anything.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVGlobalPolicy : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual bool cloudAllowed() const = 0;
    virtual bool clipboardAutoSyncAllowed() const = 0;
    virtual bool appleVirtualSessionForced() const = 0;
    virtual bool sleepNotificationAllowed() const = 0;

    // The installed policy, or null when the class factory has none.
    static YSmartPtr<HVGlobalPolicy> installedPolicy();
    // The installed policy's switch; without a policy true, true, false and true.
    static bool isCloudAllowed();
    static bool isClipboardAutosyncAllowed();
    static bool isAppleVirtualSessionForced();
    static bool isSleepNotificationAllowed();

protected:
    HVGlobalPolicy() = default;
};
