#pragma once
// The per-server settings editor's owner: made for a new or an existing entry, it edits a copy
// of the entry (the given object itself when a waiting connection owns it), shows the settings
// sheet over a window and tells its delegate whether the user saved. It stores nothing itself.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsControllerDelegate.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YObject.h"

#include <memory>

class HVServerList;
struct HVServerSettingsBridge;
class HVUIWindow;

class HVServerSettingsController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerSettingsController(HVCommonSettings* settings, bool isNew, bool selectSecurityTab,
                               HVConnection* activeConnection);
    ~HVServerSettingsController() override;
    void* cast(YClassName name) const override;

    HVCommonSettings* settings() const { return settings_; }
    HVConnection* activeConnection() const { return activeConnection_; }
    bool isNew() const { return isNew_; }
    bool selectSecurityTab() const { return selectSecurityTab_; }
    HVServerSettingsBridge* bridge() const { return bridge_.get(); }
    // Not retained.
    void setDelegate(HVServerSettingsControllerDelegate* delegate) { delegate_ = delegate; }
    HVServerSettingsControllerDelegate* delegate() const { return delegate_; }
    // The server list whose groups and hosts the sheet offers (null: the shared dispatcher's); set
    // before the sheet is shown.
    void setServerList(HVServerList* list);

    // Shows the sheet over the window; once per controller. Answers 0.
    int32_t showSheet(HVUIWindow* parentWindow);
    // The sheet's result, on a later pass of the main loop than its end.
    void sheetFinished(bool saved);

private:
    YSmartPtr<HVCommonSettings> settings_;
    YSmartPtr<HVConnection> activeConnection_;
    bool isNew_ = false;
    bool selectSecurityTab_ = false;
    std::unique_ptr<HVServerSettingsBridge> bridge_;
    HVServerSettingsControllerDelegate* delegate_ = nullptr;
};
