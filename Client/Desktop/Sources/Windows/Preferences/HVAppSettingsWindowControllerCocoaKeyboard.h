#pragma once
// The keyboard pane of the preferences window: the five keyboard profiles, the input mode of the
// shown one, its shortcut mappings in a table with the editors to add and change them, its
// modifier mappings and the reset to defaults. Every change is stored through the key mapper at
// once; the mapper's "HVAppSettingsChanged" then rebuilds the pane from what was stored.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditor.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapTableScrollView.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVModMapEditor.h"

#include <vector>

class HVAppSettingsWindowControllerCocoaKeyboard {
public:
    // The owner (the window's controller) is kept alive while an editor's sheet is open and
    // names the log lines.
    explicit HVAppSettingsWindowControllerCocoaKeyboard(YObject* owner);
    ~HVAppSettingsWindowControllerCocoaKeyboard();

    // A name no profile has (and null) gives the key mapper's default profile.
    static int32_t mappingProfileIndexForProfileName(const YString* name);

    // Fills the pane; the editors' sheets open on the window, the table's rows come from the
    // source and its selection and remove key go to the delegates (the window's controller, which
    // hands them back here), and the mode's label and buttons join the shared column A.
    void build(HVView* pane, HVUIWindow* window, HVTableViewDataSource* source, HVTableViewDelegate* delegate,
               YObject* removeDelegate, std::vector<HVView*>& columnALabels,
               std::vector<HVView*>& columnAControls);
    void localize();
    // The profile selector centred over the box at the pane's width, the box's contents across it.
    void layout(double width);
    // Drops the table's delegates (the window's controller goes away).
    void detachTable();

    // Shows the profile of the index (0 to 4) with its mode and mappings; nothing before build.
    void setMappingProfile(int32_t index);
    void updateKeyboardModeHint(int32_t mode);
    // The profile the next showing of the pane selects (-1: none waits).
    void setInitialProfileIndex(int32_t index) { m_initialKeyMapperProfileIndex = index; }
    int32_t initialKeyMapperProfileIndex() const { return m_initialKeyMapperProfileIndex; }
    void applyInitialKeyMapperProfile();

    void mappingProfileSelectorAction();
    void keyboardModeAction(HVButton* sender);
    void keyMapAddRemoveAction();
    void editKeyMappingAtIndex(int64_t row);
    void removeSelectedKeyMapping();
    void modMappingsAction();
    void resetMappingsAction();

    // The key-mapping table's rows and cells.
    int64_t numberOfRows() const;
    // The cell value of a column ("On", "ClientString", "ServerString").
    YSmartPtr<YObject> objectValue(const YString* column, int64_t row) const;
    void toggleMapping(int64_t row);
    YSmartPtr<HVView> viewForColumnRow(HVTableColumn* column, int64_t row);
    void selectionDidChange();

    YString* keyboardProfile() const { return m_keyboardProfile.get(); }
    HVKeyMapEditor* keyMapEditor() const { return m_keyMapEditor.get(); }
    HVModMapEditor* modMapEditor() const { return m_modMapEditor.get(); }

    // The controls (outlets).
    YSmartPtr<HVView> m_keyboardProfileBox;
    YSmartPtr<HVPopUpButton> m_keyboardProfileSelector;
    YSmartPtr<HVTextField> m_keyboardModeLabel, m_keyboardModeHint;
    YSmartPtr<HVButton> m_keyboardModeSmart, m_keyboardModeKeysym, m_keyboardModeRaw;
    YSmartPtr<HVButton> m_modMappingButton, m_resetMappingsButton;
    YSmartPtr<HVTableView> m_keyMapTableView;
    YSmartPtr<HVKeyMapTableScrollView> m_keyMapScrollView;
    YSmartPtr<HVSegmentedControl> m_keyMapAddRemoveControl;

private:
    YSmartPtr<YDictionary> editorProperties() const;

    YObject* m_owner;
    HVUIWindow* m_window = nullptr;
    int32_t m_initialKeyMapperProfileIndex = 0;
    YSmartPtr<YString> m_keyboardProfile;
    YSmartPtr<HVKeyMapEditor> m_keyMapEditor;
    YSmartPtr<HVModMapEditor> m_modMapEditor;
};
