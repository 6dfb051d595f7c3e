#pragma once
// What stands between the settings controller and its sheet: the values the sheet is made with
// and the methods told the result when it ends (true for saved). The sheet keeps a plain
// pointer to it and uses it only to end itself.

#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YCallback.h"

class HVServerList;
class HVServerSettingsSheet;
class HVUIWindow;

struct HVServerSettingsBridge {
    HVServerSettingsBridge(HVCommonSettings* settings, HVConnection* activeConnection, bool isNew, bool selectSecurityTab);
    ~HVServerSettingsBridge();
    HVServerSettingsBridge(const HVServerSettingsBridge&) = delete;
    HVServerSettingsBridge& operator=(const HVServerSettingsBridge&) = delete;

    // Makes the sheet from the four values and the server list and shows it over the window.
    void showSheet(HVUIWindow* parentWindow);
    // The sheet ended with 1 (saved) or 0: the parent ends it, it goes off screen, then every
    // method of finished hears the result.
    void sheetDidEnd(HVServerSettingsSheet* sheet, int64_t returnCode);

    YSmartPtr<HVCommonSettings> settings;
    YSmartPtr<HVConnection> activeConnection;
    bool isNew = false;
    bool selectSecurityTab = false;
    // The list whose groups and hosts the sheet offers (null: the shared dispatcher's).
    YSmartPtr<HVServerList> serverList;
    YCallback<bool> finished;
    // The sheet while it is shown.
    YSmartPtr<HVServerSettingsSheet> sheet;
};
