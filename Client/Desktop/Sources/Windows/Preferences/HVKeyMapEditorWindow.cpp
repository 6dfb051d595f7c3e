/*
 * Turns key presses in a key box into calls of the editor, and reports them as taken.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditorWindow.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditor.h"

const YClassName HVKeyMapEditorWindow::kClassName = "HVKeyMapEditorWindow";

void* HVKeyMapEditorWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

bool HVKeyMapEditorWindow::takeFieldKeyDown(HVTextField* field, const HVEvent& event)
{
    auto* box = YCastPtr<HVKeyMapEditorKeyBox>(field);
    // Other fields, other event types and a window without an editor leave the event to the
    // caller.
    if (!box || !m_editor || event.type != kHVEventKeyDown) return false;
    m_editor->keyBoxKeyDownEvent(box, event);
    return true;
}
