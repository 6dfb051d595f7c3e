#pragma once
// The sheet window of the shortcut mapping editor: every key pressed while one of its key boxes
// is being edited goes to the editor as a key, Tab, Return and Escape included, and nowhere else.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVKeyMapEditor;

class HVKeyMapEditorWindow : public HVUIWindow {
    Y_DECLARE_CLASS_NAME()
public:
    using HVUIWindow::HVUIWindow;
    void* cast(YClassName name) const override;

    // Not retained: the editor owns the window.
    void setEditor(HVKeyMapEditor* editor) { m_editor = editor; }
    bool takeFieldKeyDown(HVTextField* field, const HVEvent& event) override;

private:
    HVKeyMapEditor* m_editor = nullptr;
};
