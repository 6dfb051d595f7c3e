#pragma once
// Makes a viewer window's toolbar from the toolbar model of the viewer's actions model and sends
// every click back to the viewer as a named action. Button groups show as segmented controls
// whose segments keep the model's states (a click changes nothing until the next model), the
// three selectors as one-segment buttons that open their menu below themselves, the sliders as
// stepped sliders between two icons, the recording indicator as a dot, its text and a stop
// button. A model with other items makes a new toolbar; one with the same items only updates
// the controls. Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVSlider.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "RizuDuvadudova/YDictionary.h"

#include <string>
#include <vector>

class HVViewerWithActions;

class HVViewerToolbarController : public HVResponder, public HVToolbarDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr const char* kMenuItemAction = "menuItemAction:";

    // The viewer is not retained: it outlives its window's toolbar.
    explicit HVViewerToolbarController(HVViewerWithActions* viewer);
    void* cast(YClassName name) const override;

    HVToolbar* toolbar() const { return m_toolbar; }
    YDictionary* model() const { return m_model; }
    const std::vector<std::string>& itemIdentifiers() const { return m_itemIdentifiers; }
    // False, changing nothing, for a model equal to the current one; true otherwise (the window
    // then installs toolbar() again).
    bool setModel(YDictionary* model);
    void updateRecControl(const YString* text);
    HVTextField* recordingLabel() const { return m_recControlLabel; }

    // The picture of a button's action ("VT%sTemplate"), "StatusNone" for other actions.
    static YSmartPtr<HVImage> imageForAction(const YString* action);
    YSmartPtr<HVMenuItem> generateMenuItem(YDictionary* item);
    YSmartPtr<HVMenu> generateMenu(YArray* entries);
    YSmartPtr<HVMenuItem> generateMenuForm(YDictionary* item);
    void showMenu(HVMenu* menu, HVView* button);

    std::vector<std::string> toolbarAllowedItemIdentifiers(HVToolbar* toolbar) override;
    std::vector<std::string> toolbarDefaultItemIdentifiers(HVToolbar* toolbar) override;
    YSmartPtr<HVToolbarItem> toolbarItemForItemIdentifier(HVToolbar* toolbar, const std::string& identifier,
                                                          bool willBeInsertedIntoToolbar) override;

    // The controls' actions, each given the entry's index in the model.
    void buttonAction(HVSegmentedControl* control, int64_t index);
    void selectorAction(HVView* button, int64_t index);
    void sliderAction(HVSlider* slider, int64_t index);
    void recordingStopAction();
    // The generated menus' items.
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;
    void menuItemAction(HVMenuItem* item);

private:
    YSmartPtr<HVToolbar> makeToolbar();
    YSmartPtr<YDictionary> entryAt(const YDictionary* model, int64_t index) const;
    void setupViewForItem(HVToolbarItem* item);
    void updateViewForItem(HVToolbarItem* item, const YDictionary* model);
    YSmartPtr<HVView> buttonGroupView(const YDictionary* entry, int64_t index, bool modelDisabled);
    YSmartPtr<HVView> selectorView(const YDictionary* entry, int64_t index, bool modelDisabled);
    YSmartPtr<HVView> sliderView(const YDictionary* entry, int64_t index, bool modelDisabled);
    YSmartPtr<HVView> recordingView();

    HVViewerWithActions* m_viewer;
    YSmartPtr<HVToolbar> m_toolbar;
    YSmartPtr<YDictionary> m_model;
    std::vector<std::string> m_itemIdentifiers;
    YSmartPtr<HVTextField> m_recControlLabel;
};
