/*
 * Handles the connection dialog's keys: Return goes to the key handler, if one is set, Escape
 * closes the dialog, and other keys are dropped.
 */
#include "Client/Desktop/Sources/Viewer/InitDialog/HVInitDialog.h"

const YClassName HVInitDialog::kClassName = "HVInitDialog";

void* HVInitDialog::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVWindow::cast(name);
}

void HVInitDialog::keyDown(const HVEvent& event)
{
    if (event.keyCode == kReturnKeyCode) {
        if (m_keyHandler) m_keyHandler->requesterEnterPressed();
    } else if (event.keyCode == kEscapeKeyCode) {
        performClose();
    }
}
