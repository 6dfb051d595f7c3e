#pragma once
// The per-server settings sheet: it renders the form items of one settings object, of any entry
// kind, as sections in a column on the left and the controls of the selected section on the
// right, with Save and Cancel below. The settings classes decide the sections, items, texts and
// validation; the sheet only decides how each kind of item shows. Every edit is written into the
// settings object at once and the entry is validated after each change; Save is enabled only
// while it is valid. The sheet ends itself through its bridge: 1 saved, 0 cancelled.
//
// Every control's tag is its item's index in the expanded model, so each action finds its item
// again by the sender's tag.
//
// The sheet is made of parts that each keep their own state: the expanded form and its sections
// (HVServerSettingsSheetForm), the frame of views and its layout (HVServerSettingsSheetFrame),
// the shown section's controls with their signs, host pop-ups and groups field
// (HVServerSettingsSheetControls), and the bridge it ends through (HVServerSettingsSheetEnding).
// The sheet keeps the entry, whether it is valid and the item a file panel is open for, and
// answers the controls' actions, the keys and the sections column.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVOutlineViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsView.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetControls.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetEnding.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetForm.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetFrame.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"

#include <cstdint>
#include <vector>

struct HVServerSettingsBridge;
class HVImage;
class YNotification;

class HVServerSettingsSheet : public HVUIWindow,
                              public HVOutlineViewDataSource,
                              public HVOutlineViewDelegate,
                              public HVTextFieldDelegate,
                              public HVTokenFieldDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kLogTag = "SrvSettingsSheet";
    // selectSecurityTab has no effect on the sheet. The groups, SSH hosts and RD gateways offered
    // are the server list's given (null: the shared dispatcher's).
    HVServerSettingsSheet(HVCommonSettings* settings, bool isNew, bool selectSecurityTab,
                          HVConnection* activeConnection, HVServerList* serverList = nullptr);
    ~HVServerSettingsSheet() override;
    void* cast(YClassName name) const override;

    HVServerSettingsBridge* bridge() const { return m_ending.bridge(); }
    // Not owned.
    void setBridge(HVServerSettingsBridge* bridge) { m_ending.setBridge(bridge); }
    bool canBecomeKeyWindow() const { return true; }
    HVServerList* serverList() const { return m_controls.serverList(); }

    // Form building.
    void reloadModel();
    void updateControlsWithModel(YArray* items, HVSettingsModel* submodel);
    void putLabelWithText(const YString* text, HVView* control);
    void focusControlWithItemID(const YString* itemID);
    void validateSettings();
    YSmartPtr<YString> translationForItem(const YDictionary* item) const;
    static YSmartPtr<HVImage> imageForIconID(const YString* iconID);
    // Escape cancels; Return and keypad Enter save while the entry is valid; other keys, and keys
    // with a modifier, are left to the window.
    bool keyDown(const HVEvent& event);

    // Controls.
    void addSectionHintBlock(YMutableDictionary* item);
    void addHintControl(YMutableDictionary* item);
    void addBoolControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addTextFieldControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addPopUpControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addMultiselectControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addPathControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addCategoriesControl(YMutableDictionary* item, HVSettingsModel* submodel);
    int32_t populateSSHTunnelsSelector(HVPopUpButton* popUp, const YString* uid);
    int32_t populateRDGatewaysSelector(HVPopUpButton* popUp, const YString* uid);
    void saveAction();
    void save();
    void cancelAction();

    // Editing actions.
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;
    void popUpButtonAction(HVPopUpButton* sender);
    void checkButtonAction(HVButton* sender);
    void fileSelectorAction(HVButton* sender);
    void folderSelectorAction(HVButton* sender);
    void sandboxFolderSelectorAction(HVButton* sender);
    void openPanelDidEnd(const YArray* paths);
    void sandboxedOpenPanelDidEnd(const YArray* paths);
    YSmartPtr<YArray> tokenFieldCompletionsForSubstring(HVTokenField* field, const YString* substring, int64_t tokenIndex,
                                                        int64_t* selectedIndex) override;
    void tunnelListChanged(YNotification* notification);
    void cancel();
    // The desktop's light or dark scheme changed while the sheet is open.
    void appearanceChanged(bool dark);

    // The sections column.
    int64_t outlineViewNumberOfChildrenOfItem(HVOutlineView* outline, YObject* item) override;
    YSmartPtr<YObject> outlineViewChildOfItem(HVOutlineView* outline, int64_t index, YObject* item) override;
    bool outlineViewIsItemExpandable(HVOutlineView* outline, YObject* item) override;
    bool outlineViewIsGroupItem(HVOutlineView* outline, YObject* item) override;
    bool outlineViewShouldSelectItem(HVOutlineView* outline, YObject* item) override;
    bool outlineViewShouldCollapseItem(HVOutlineView* outline, YObject* item) override;
    double outlineViewHeightOfRowByItem(HVOutlineView* outline, YObject* item) override;
    YSmartPtr<HVTableRowView> outlineViewRowViewForItem(HVOutlineView* outline, YObject* item) override;
    YSmartPtr<HVView> outlineViewViewForTableColumnItem(HVOutlineView* outline, HVTableColumn* column,
                                                        YObject* item) override;
    void outlineViewSelectionDidChange(HVOutlineView* outline) override;

    // Places the controls of the shown section and sizes the sheet to them, never smaller than
    // the largest section: the sheet keeps one size and place from section to section.
    void layoutControls();

    // Whether the entry had no errors at the last validation.
    bool isValid() const { return m_isValid; }
    // The item whose file panel is open, -1 while none is.
    int32_t openPanelItemIndex() const { return m_openPanelItemIndex; }
    // The parts, as the tests read them.
    const HVServerSettingsSheetForm& form() const { return m_form; }
    const HVServerSettingsSheetFrame& views() const { return m_frame; }
    const HVServerSettingsSheetControls& controls() const { return m_controls; }
    using Placement = HVServerSettingsSheetControls::Placement;

private:
    // Ends the sheet through the bridge, once.
    void endWithReturnCode(int64_t returnCode);
    void buildWindow();
    void runOpenPanel(YMutableDictionary* item, const YString* title, bool folders, const YString* startPath, bool keyFile,
                      bool sandboxed);
    YSmartPtr<YString> defaultKeyPath() const;
    // The items of a section and the submodel they edit.
    void controlsOfSection(YMutableDictionary* section, YArray** items, HVSettingsModel** submodel) const;
    // The size of the largest section, each laid out once with its controls.
    void measureSections();

    YSmartPtr<HVCommonSettings> m_settings;
    YSmartPtr<HVConnection> m_activeConnection;
    bool m_isValid = true;
    // The item whose file panel is open, -1 while none is.
    int32_t m_openPanelItemIndex = -1;
    HVServerSettingsSheetForm m_form;
    HVServerSettingsSheetFrame m_frame;
    HVServerSettingsSheetControls m_controls;
    HVServerSettingsSheetEnding m_ending;
    YSize m_sectionsSize;
};
