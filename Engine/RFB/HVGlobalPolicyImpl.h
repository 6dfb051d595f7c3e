#pragma once
// The policy this program ships with: the cloud, automatic clipboard synchronisation and the
// sleep notification are allowed, and no virtual session is forced on Apple servers. Nothing
// changes the switches while the program runs.

#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

class HVGlobalPolicyImpl : public HVGlobalPolicy {
    Y_DECLARE_CLASS_NAME()
public:
    // Registers the class as the implementation of "HVGlobalPolicy", priority 1.
    static void registerClass();
    static YObject* create();

    void* cast(YClassName name) const override;

    bool cloudAllowed() const override { return cloudAllowed_; }
    bool clipboardAutoSyncAllowed() const override { return clipboardAutoSyncAllowed_; }
    bool appleVirtualSessionForced() const override { return appleVirtualSessionForced_; }
    bool sleepNotificationAllowed() const override { return sleepNotificationAllowed_; }

private:
    const bool cloudAllowed_ = true;
    const bool clipboardAutoSyncAllowed_ = true;
    const bool appleVirtualSessionForced_ = false;
    const bool sleepNotificationAllowed_ = true;
};
