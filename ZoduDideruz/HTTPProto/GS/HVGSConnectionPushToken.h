#pragma once
// The device's push token and the notification types it asks for, sent to the cloud service
// once a session, after the register.

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>

class HVGSConnectionPushToken {
public:
    void set(YObject* token, uint64_t notificationTypes);
    // A token is set and not yet sent.
    bool isDue() const { return present_ && !sent_; }
    // The "pushtokenupdate" body: the token, the types and the preferred language ("en" when
    // none); the token counts as sent from now on.
    YSmartPtr<YMutableDictionary> takeUpdateBody();

private:
    bool present_ = false;
    YSmartPtr<YObject> token_;
    uint64_t notificationTypes_ = 0;
    bool sent_ = false;
};
