#pragma once
// The sheet in which the user makes or changes one shortcut mapping of a keyboard profile: the
// combination typed locally (from) and the one sent instead (to). Keys come from a list of
// predefined keys or from a key pressed in a key box; the modifiers from two rows of segments.
// The editor works on its own copy and never writes the profile. Log tag "KeyMapEditor".

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditorKeyBox.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditorWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"

class HVKeyMapEditor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // "mapping" (absent for a new one), "isMacServer" and "isWinServer" (false when absent).
    explicit HVKeyMapEditor(const YDictionary* properties);
    ~HVKeyMapEditor() override;
    void* cast(YClassName name) const override;

    HVKeyMapEditorWindow* window() const { return m_window.get(); }
    // The edited mapping.
    YSmartPtr<HVShortcutMapping> mapping() const { return m_mapping; }

    void okAction();
    void cancelAction();
    void resetAction();
    void fromModifierSelectorAction();
    void toModifierSelectorAction();
    void fromKeySelectorAction();
    void toKeySelectorAction();
    // A key pressed in one of the key boxes.
    void keyBoxKeyDownEvent(HVKeyMapEditorKeyBox* box, const HVEvent& event);

    HVTextField* fromLabel() const { return m_fromLabel.get(); }
    HVTextField* toLabel() const { return m_toLabel.get(); }
    HVSegmentedControl* fromModifiersSelector() const { return m_fromModifiersSelector.get(); }
    HVSegmentedControl* toModifiersSelector() const { return m_toModifiersSelector.get(); }
    HVKeyMapEditorKeyBox* fromKeySelector() const { return m_fromKeySelector.get(); }
    HVKeyMapEditorKeyBox* toKeySelector() const { return m_toKeySelector.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }
    HVButton* resetButton() const { return m_resetButton.get(); }

private:
    void buildWindow();
    void awakeFromNib();
    void localizeThis();
    void resetMapping();
    void updateControls();
    void endSheet(int64_t code);
    void buildKeyLists();
    YSmartPtr<YString> sideText(bool from) const;
    uint16_t modifiersFromSegments(HVSegmentedControl* selector, bool to) const;
    void takeKeyFromList(HVKeyMapEditorKeyBox* box, const YMutableArray* keys, uint16_t* keysym);

    YSmartPtr<HVTextField> m_fromLabel;
    YSmartPtr<HVSegmentedControl> m_fromModifiersSelector;
    YSmartPtr<HVKeyMapEditorKeyBox> m_fromKeySelector;
    YSmartPtr<HVTextField> m_toLabel;
    YSmartPtr<HVSegmentedControl> m_toModifiersSelector;
    YSmartPtr<HVKeyMapEditorKeyBox> m_toKeySelector;
    YSmartPtr<HVButton> m_okButton, m_cancelButton, m_resetButton;
    YSmartPtr<HVShortcutMapping> m_originalMapping;
    bool m_isMacServer = false;
    bool m_isWinServer = false;
    YSmartPtr<HVShortcutMapping> m_mapping;
    YSmartPtr<YMutableArray> m_fromPredefinedKeys;
    YSmartPtr<YMutableArray> m_toPredefinedKeys;
    YSmartPtr<HVKeyMapEditorWindow> m_window;
};
