#pragma once
// The controls of the section the settings sheet shows, one per item, each with its label,
// placed one under the other in the controls view; the error signs of its fields and the
// controllers of its check lists, which go with the controls; the SSH tunnel and RD gateway
// pop-ups and the groups field, which outlive a rebuild of the form (the groups field keeps what
// was typed into it, Save stores it). Every control's tag is its item's index in the expanded
// form, and every action and delegate call goes to the sheet.

#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <cstdint>
#include <vector>

class HVServerSettingsMultiselectController;
class HVServerSettingsSheet;
class HVServerSettingsSheetForm;

class HVServerSettingsSheetControls {
public:
    // One placed control: its label (null without), and how it stands to the one before it.
    struct Placement {
        YSmartPtr<HVView> control;
        YSmartPtr<HVTextField> label;
        double gap = 12;
        // The hint block stands at the section's left margin; every other control in the column.
        bool isHintBlock = false;
    };

    // The sheet hears the controls' actions and is their fields' delegate; the server list
    // (null without) offers the groups, SSH tunnels and RD gateways.
    HVServerSettingsSheetControls(HVServerSettingsSheet* sheet, HVServerList* serverList);
    ~HVServerSettingsSheetControls();
    HVServerSettingsSheetControls(const HVServerSettingsSheetControls&) = delete;
    HVServerSettingsSheetControls& operator=(const HVServerSettingsSheetControls&) = delete;

    HVServerList* serverList() const { return m_serverList.get(); }
    // The view the controls go into.
    void setView(HVView* view) { m_controlsView = view; }
    // Removes the shown controls, last first, with their placements, signs and check lists.
    void clear();
    // Forgets the signs and check lists while their controls still show (the form is rebuilt).
    void forgetSignsAndLists();

    // The control of one item by its type; an unknown type is logged and shows nothing.
    void addControlForItem(YMutableDictionary* item, HVSettingsModel* submodel);
    void addSectionHintBlock(YMutableDictionary* item);
    void addHintControl(YMutableDictionary* item);
    void addBoolControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addTextFieldControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addPopUpControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addMultiselectControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addPathControl(YMutableDictionary* item, HVSettingsModel* submodel);
    void addCategoriesControl(YMutableDictionary* item, HVSettingsModel* submodel);
    // Adds the control, with a label of the text when there is one, under the one before.
    void putLabelWithText(const YString* text, HVView* control);
    const std::vector<Placement>& placements() const { return m_placements; }
    const std::vector<YSmartPtr<HVServerSettingsMultiselectController>>& checkLists() const
    {
        return m_retainedTableViewControllers;
    }
    HVPopUpButton* sshTunnelsSelector() const { return m_sshTunnelsSelector.get(); }
    HVPopUpButton* rdGatewaysSelector() const { return m_rdGatewaysSelector.get(); }
    HVTokenField* groupsField() const { return m_tokenField.get(); }

    // The error signs: all hidden, then shown on the fields of an item of the key.
    void hideErrorSigns();
    void showErrorSign(const YString* key, const HVServerSettingsSheetForm& form);

    // The rows of a host pop-up: None, a separator, the hosts, a separator when there are any,
    // and the row that opens the preferences; answers the row of the host of the uid (0 without).
    int32_t populateSSHTunnelsSelector(HVPopUpButton* popUp, const YString* uid);
    int32_t populateRDGatewaysSelector(HVPopUpButton* popUp, const YString* uid);
    // The value of the chosen row of a host pop-up into value (None leaves it null); the last row
    // opens the preferences' hosts, selects None again and sets stop.
    void chooseHostRow(HVPopUpButton* sender, bool ssh, YSmartPtr<YObject>* value, bool* stop);
    // The host lists changed: the pop-ups are filled anew, and a host that went is unset.
    void refreshHostSelectors(HVCommonSettings* settings);

    // The uid of the group of a row of the groups pop-up, or null.
    YSmartPtr<YObject> groupUIDAtRow(int64_t row) const;
    // The groups that begin with the text and that the groups field does not name yet.
    YSmartPtr<YArray> groupCompletions(HVTokenField* field, const YString* substring) const;
    // Stores the groups typed into the groups field (if it was shown), making those that are new.
    void storeGroups(HVCommonSettings* settings);

private:
    void refreshSelector(HVPopUpButton* selector, HVCommonSettings* settings, const char* key, bool ssh);

    HVServerSettingsSheet* m_sheet;
    YSmartPtr<HVServerList> m_serverList;
    YSmartPtr<HVView> m_controlsView;
    std::vector<Placement> m_placements;
    YSmartPtr<HVView> m_lastControlView;
    YSmartPtr<HVView> m_hintBlockView;
    std::vector<YSmartPtr<HVView>> m_viewsWithWarningIndicator;
    std::vector<YSmartPtr<HVServerSettingsMultiselectController>> m_retainedTableViewControllers;
    YSmartPtr<HVPopUpButton> m_sshTunnelsSelector;
    YSmartPtr<HVPopUpButton> m_rdGatewaysSelector;
    YSmartPtr<HVTokenField> m_tokenField;
};
