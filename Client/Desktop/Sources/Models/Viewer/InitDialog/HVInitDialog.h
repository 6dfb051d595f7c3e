#pragma once
// The connection dialog's window: Return confirms what the dialog shows (as a requester's
// Return does), Escape asks the window to close.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterDelegate.h"

class HVInitDialog : public HVUIWindow {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kReturnKeyCode = 36;
    static constexpr int32_t kEscapeKeyCode = 53;

    using HVUIWindow::HVUIWindow;
    void* cast(YClassName name) const override;

    // Not retained: the window controller owns the window.
    void setKeyHandler(HVInitDialogRequesterDelegate* handler) { m_keyHandler = handler; }
    void keyDown(const HVEvent& event);
    // Return and Escape that no field took, as the toolkit hands them to the window.
    bool performKeyEquivalent(std::string_view key) override;

private:
    HVInitDialogRequesterDelegate* m_keyHandler = nullptr;
};
