#pragma once
// The record of one remote notification-area icon: the ids of the server's notification-icon
// order and the icon image, which the session sets once it has it.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cstdint>

class HVNotifyIcon : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVNotifyIcon> create(int32_t windowID, int32_t iconID);
    HVNotifyIcon(int32_t windowID, int32_t iconID) : windowID_(windowID), iconID_(iconID) {}
    void* cast(YClassName name) const override;

    int32_t windowID() const { return windowID_; }
    int32_t iconID() const { return iconID_; }
    YSmartPtr<YBitmap> image() const;
    void setImage(YBitmap* image);

private:
    mutable YMutexInline mutex_;
    int32_t windowID_;
    int32_t iconID_;
    YSmartPtr<YBitmap> image_;
};
