#pragma once
// The advanced settings window: three expert switches under "adv." keys, and, never editable,
// where and how often the updater looks for new versions. OK stores all three switches, Cancel
// nothing. Log tag "AdvancedSettings".

#include "Client/Desktop/Sources/Models/Settings/HVAdvancedSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"

class YClassFactory;

class HVAdvancedSettingsWindowControllerCocoa : public HVAdvancedSettingsWindowController {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    HVAdvancedSettingsWindowControllerCocoa();
    ~HVAdvancedSettingsWindowControllerCocoa() override;
    void* cast(YClassName name) const override;

    void showCentred() override;
    void updateControls() override;
    // The settings store the switches are read from and OK writes to (null: the shared one).
    void setSettings(YAppSettings* settings) override { m_store.setSettings(settings); }
    void okAction();
    void cancelAction();
    void appcastURLSelectorAction() {}

    HVUIWindow* window()
    {
        loadWindow();
        return m_window.get();
    }
    // The controls, once the window is built.
    HVButton* allowConnectionToItselfSwitch() const { return m_allowConnectionToItselfSwitch.get(); }
    HVButton* disableOfflineRenderersSwitch() const { return m_disableOfflineRenderersSwitch.get(); }
    HVButton* disableLockOnHoverSwitch() const { return m_disableLockOnHoverSwitch.get(); }
    HVTextField* appcastURLField() const { return m_appcastURLField.get(); }
    HVTextField* appcastCheckIntervalField() const { return m_appcastCheckIntervalField.get(); }
    HVSegmentedControl* appcastURLSelector() const { return m_appcastURLSelector.get(); }
    HVButton* okButton() const { return m_okButton.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }

private:
    static YObject* create();
    void loadWindow();
    void awakeFromNib();
    void localizeThis();

    YSmartPtr<HVButton> m_allowConnectionToItselfSwitch;
    YSmartPtr<HVButton> m_disableOfflineRenderersSwitch;
    YSmartPtr<HVButton> m_disableLockOnHoverSwitch;
    YSmartPtr<HVTextField> m_appcastURLField;
    YSmartPtr<HVTextField> m_appcastCheckIntervalField;
    YSmartPtr<HVSegmentedControl> m_appcastURLSelector;
    YSmartPtr<HVButton> m_okButton, m_cancelButton;
    YSmartPtr<HVUIWindow> m_window;
    HVAppSettingsStore m_store;
};
