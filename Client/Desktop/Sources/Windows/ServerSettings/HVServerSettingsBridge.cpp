/*
 * Builds the settings sheet from the stored values, attaches it to a parent window and passes its
 * result on. The sheet reports back through sheetDidEnd, so this object must live until then.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLog.h"

namespace {
constexpr const char* kHVServerSettingsBridgeTag = "SrvSettingsBridge";
}

HVServerSettingsBridge::HVServerSettingsBridge(HVCommonSettings* settings_, HVConnection* activeConnection_, bool isNew_,
                                               bool selectSecurityTab_)
    : settings(settings_), activeConnection(activeConnection_), isNew(isNew_), selectSecurityTab(selectSecurityTab_)
{
}

HVServerSettingsBridge::~HVServerSettingsBridge()
{
    YLog(kHVServerSettingsBridgeTag, this, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
    finished.clear();
}

void HVServerSettingsBridge::showSheet(HVUIWindow* parentWindow)
{
    YSmartPtr<HVServerSettingsSheet> sheet = YMake<HVServerSettingsSheet>(
        settings.get(), isNew, selectSecurityTab, activeConnection.get(), serverList.get());
    // Set before the sheet is shown, so that it can report its end from the start.
    sheet->setBridge(this);
    if (parentWindow) parentWindow->beginSheet(sheet.get(), nullptr);
}

void HVServerSettingsBridge::sheetDidEnd(HVServerSettingsSheet* sheet, int64_t returnCode)
{
    if (!sheet) return;
    // Keeps the sheet alive through orderOut, even if endSheet drops the parent's reference.
    YSmartPtr<HVServerSettingsSheet> keep(sheet);
    if (HVUIWindow* parent = sheet->sheetParent()) parent->endSheet(sheet, returnCode);
    sheet->orderOut();
    // Comes last, so listeners are told once the sheet is gone.
    finished.call(returnCode == 1);
}
