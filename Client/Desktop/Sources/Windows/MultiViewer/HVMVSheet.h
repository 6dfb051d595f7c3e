#pragma once
// The window of the multi-viewer's credential sheet: Return confirms what the sheet asks (as a
// requester's Return does), Escape cancels, and a change of the Alt key reaches the sheet's
// controller, whose cancel button follows it.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <functional>

class HVMVSheet : public HVUIWindow {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kReturnKeyCode = 36;
    static constexpr int32_t kEscapeKeyCode = 53;

    HVMVSheet(YRect frame, std::function<void()> returnPressed, std::function<void()> escapePressed,
              std::function<void(bool)> altPressed);
    void* cast(YClassName name) const override;
    bool performKeyEquivalent(std::string_view key) override;
    void altChanged(bool held) { altPressed_(held); }

private:
    std::function<void()> returnPressed_;
    std::function<void()> escapePressed_;
    std::function<void(bool)> altPressed_;
};

// The sheet's content view: modifier changes in any of its views end here.
class HVMVSheetView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;
    void flagsChanged(const HVEvent& event) override;
};
