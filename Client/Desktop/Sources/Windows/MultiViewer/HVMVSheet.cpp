/*
 * Turns Return, Escape and modifier changes into calls of the functions given at construction.
 * Keys are caught by the window, modifier changes by its content view, which passes them to the
 * window.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheet.h"

#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

const YClassName HVMVSheet::kClassName = "HVMVSheet";
const YClassName HVMVSheetView::kClassName = "HVMVSheetView";

// None of the three functions may be empty, since they are called without a check.
HVMVSheet::HVMVSheet(YRect frame, std::function<void()> returnPressed, std::function<void()> escapePressed,
                     std::function<void(bool)> altPressed)
    : HVUIWindow(frame), returnPressed_(std::move(returnPressed)), escapePressed_(std::move(escapePressed)),
      altPressed_(std::move(altPressed))
{
}

void* HVMVSheet::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

bool HVMVSheet::performKeyEquivalent(std::string_view key)
{
    if (key == "\r") {
        returnPressed_();
        return true;
    }
    if (key == "\x1b") {
        escapePressed_();
        return true;
    }
    return HVUIWindow::performKeyEquivalent(key);
}

void* HVMVSheetView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

// In a window of another class the cast gives null and the change is dropped.
void HVMVSheetView::flagsChanged(const HVEvent& event)
{
    if (auto* sheet = YCastPtr<HVMVSheet>(window())) sheet->altChanged((event.modifierFlags & kHVEventModifierOption) != 0);
}
