#pragma once
// One display of a remote computer as the HVP agent reports it: where it lies in the remote
// desktop in physical pixels and in logical points, the modes it offers and which is current.
// Converts between the picture's pixels and the desktop's points, which differ by a factor of 2
// exactly when the current mode's scale is 2.0; without a current mode the scale is 1.
// Immutable once made.

#include "Engine/HVP/Protocol/Video/HVDisplayMode.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class HVDisplayInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // `modes` holds HVDisplayMode records or is null; other objects in it are passed over.
    HVDisplayInfo(int32_t displayID, uint32_t currentModeID, const YArray* modes, YIntRect physical, YIntRect logical);
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    int32_t displayID() const { return displayID_; }
    uint32_t currentModeID() const { return currentModeID_; }
    YIntRect physicalRect() const { return physical_; }
    YIntRect logicalRect() const { return logical_; }
    YSmartPtr<YArray> modes() const { return modes_; }
    // The first mode with the id, or null.
    YSmartPtr<HVDisplayMode> modeForId(uint32_t modeID) const;
    YSmartPtr<HVDisplayMode> currentMode() const;

    // Halved (toward zero) on a scale-2 mode, else unchanged.
    YIntRect physicalToLogicalRect(YIntRect rect) const;
    YPoint physicalToLogicalPoint(double x, double y) const;
    // Doubled on a scale-2 mode, else unchanged.
    YIntRect logicalToPhysicalRect(YIntRect rect) const;

private:
    bool isDoubleScale() const;

    int32_t displayID_;
    YIntRect physical_;
    YIntRect logical_;
    YSmartPtr<YArray> modes_;
    uint32_t currentModeID_;
};
