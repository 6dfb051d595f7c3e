#pragma once
// The sheet in which the user decides, for one keyboard profile, what each local modifier key
// (left and right Command, Option, Control, Shift) stands for remotely, or "None" to keep it on
// this computer. It edits a copy of the profile's modifier dictionary; the result holds only the
// rows that differ from their identity. Log tag "ModMapEditor".

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <array>

class HVModMapEditor : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // "mapping" (the modifier dictionary), "isMacServer" and "isWinServer" (false when absent).
    explicit HVModMapEditor(const YDictionary* properties);
    ~HVModMapEditor() override;
    void* cast(YClassName name) const override;

    HVUIWindow* window() const { return m_window.get(); }
    // The resulting dictionary: only the rows that differ from their identity value.
    YSmartPtr<YMutableDictionary> mapping() const;
    void okAction();
    void cancelAction();

    // Rows in the order left Cmd, right Cmd, left Alt, right Alt, left Ctrl, right Ctrl, left
    // Shift, right Shift.
    HVPopUpButton* selector(size_t row) const { return m_selectors[row].get(); }
    HVTextField* label(size_t row) const { return m_labels[row].get(); }
    HVTextField* hint() const { return m_hint.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

    int64_t indexForMapping(const YString* name) const;
    YSmartPtr<YString> mappingForIndex(int64_t index) const;

private:
    void buildWindow();
    void awakeFromNib();
    void localizeThis();
    void resetMapping();
    void updateControls();
    void endSheet(int64_t code);

    YSmartPtr<HVTextField> m_hint;
    std::array<YSmartPtr<HVTextField>, 8> m_labels;
    std::array<YSmartPtr<HVPopUpButton>, 8> m_selectors;
    YSmartPtr<HVButton> m_okButton, m_cancelButton;
    YSmartPtr<YDictionary> m_originalMapping;
    bool m_isMacServer = false;
    bool m_isWinServer = false;
    YSmartPtr<YMutableDictionary> m_mapping;
    YSmartPtr<HVUIWindow> m_window;
};
