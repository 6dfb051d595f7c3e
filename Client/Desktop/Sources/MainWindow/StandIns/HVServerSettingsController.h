#pragma once
// The least of the server settings editor that the main window needs until the settings sheet
// exists: made for one entry with an is-new flag, it works on its own copy and reports to its
// delegate when it finishes. The editors opened and not yet finished are listed, so that a test
// (or a later sheet) can finish them as the user would.

#include "Client/Desktop/Sources/MainWindow/StandIns/HVServerSettingsControllerDelegate.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YObject.h"

#include <vector>

class HVServerSettingsController : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerSettingsController(HVCommonSettings* settings, bool isNew, YObject* pendingConnection);
    ~HVServerSettingsController() override;
    void* cast(YClassName name) const override;

    HVCommonSettings* settings() const { return settings_; }
    bool isNew() const { return isNew_; }
    // The dispatcher's connection that waits for the editor; null for an editor of the list.
    YObject* pendingConnection() const { return pending_; }
    void setDelegate(HVServerSettingsControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows the editor (the stand-in only lists it).
    void beginSheet();
    // The user closed the editor.
    void finish(bool accepted);
    // The editors shown and not yet finished, oldest first.
    static const std::vector<HVServerSettingsController*>& openEditors();

private:
    YSmartPtr<HVCommonSettings> settings_;
    bool isNew_ = false;
    YSmartPtr<YObject> pending_;
    HVServerSettingsControllerDelegate* delegate_ = nullptr;
};
