/*
 * Sends Return to the key handler and Escape to performClose, whether the key arrives as an event
 * or as a key equivalent, which is first turned into an event.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialog.h"

const YClassName HVInitDialog::kClassName = "HVInitDialog";

void* HVInitDialog::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

bool HVInitDialog::performKeyEquivalent(std::string_view key)
{
    HVEvent event;
    event.keyCode = key == "\r" ? kReturnKeyCode : key == "\x1b" ? kEscapeKeyCode : -1;
    // Other keys map to -1 and go to the base class; Return counts as handled even with no handler
    // set.
    if (event.keyCode < 0) return HVUIWindow::performKeyEquivalent(key);
    keyDown(event);
    return true;
}

void HVInitDialog::keyDown(const HVEvent& event)
{
    if (event.keyCode == kReturnKeyCode) {
        if (m_keyHandler) m_keyHandler->requesterEnterPressed();
    } else if (event.keyCode == kEscapeKeyCode) {
        performClose();
    }
}
