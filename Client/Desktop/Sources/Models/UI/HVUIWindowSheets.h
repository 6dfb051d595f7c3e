#pragma once
// The sheets of a window: the one sheet attached to it, shown over it until it ends, with the
// completion that gets its return code; and, for a window that is a sheet, the window it shows
// over. One sheet at a time: another one's begin is refused while it shows.

#include <cstdint>
#include <functional>

#include "RizuDuvadudova/YSmartPtr.h"

class HVUIWindow;

class HVUIWindowSheets {
public:
    HVUIWindowSheets();
    ~HVUIWindowSheets();
    HVUIWindowSheets(const HVUIWindowSheets&) = delete;
    HVUIWindowSheets& operator=(const HVUIWindowSheets&) = delete;

    // The sheet shown over the window (held until it ends), null when none.
    HVUIWindow* attached() const { return sheet_.get(); }
    // The sheet shows over the window from now on; false, changing nothing, for no sheet or while
    // another one shows.
    bool attach(HVUIWindow* sheet, std::function<void(int64_t returnCode)> completion);
    // The attached sheet ends: it is let go of and its completion handed back, to be called once
    // the sheet is off the screen. False, changing nothing, for a window that is not the sheet.
    bool detach(HVUIWindow* sheet, std::function<void(int64_t returnCode)>* completion);

    // For a sheet: the window it shows over (not held), null when it shows over none.
    HVUIWindow* parent() const { return parent_; }
    void setParent(HVUIWindow* parent) { parent_ = parent; }

private:
    YSmartPtr<HVUIWindow> sheet_;
    HVUIWindow* parent_ = nullptr;
    std::function<void(int64_t)> completion_;
};
