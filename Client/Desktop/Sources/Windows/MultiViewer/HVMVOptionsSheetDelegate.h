#pragma once
// What the multi-viewer's options sheet tells its owner: a setting the user changed, or that the
// sheet is to close.

#include <cstdint>

class HVMVOptionsSheetDelegate {
public:
    virtual ~HVMVOptionsSheetDelegate() = default;
    virtual void optionsSheetClose() = 0;
    virtual void optionsSheetSlideshowPeriod(double seconds) = 0;
    virtual void optionsSheetShowServerInfo(bool show) = 0;
    virtual void optionsSheetItemTitleType(int32_t type) = 0;
    virtual void optionsSheetShowUserIcon(bool show) = 0;
    virtual void optionsSheetMoveMouse(bool move) = 0;
};
