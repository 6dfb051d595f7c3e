#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsController.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsBridge.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVServerSettingsController::kClassName = "HVServerSettingsController";
const YClassName HVServerSettingsControllerDelegate::kClassName = "HVServerSettingsControllerDelegate";

namespace {
constexpr const char* kHVServerSettingsControllerTag = "SrvSettingsCtrl";
}

HVServerSettingsController::HVServerSettingsController(HVCommonSettings* settings, bool isNew, bool selectSecurityTab,
                                                       HVConnection* activeConnection)
    : activeConnection_(activeConnection), isNew_(isNew), selectSecurityTab_(selectSecurityTab)
{
    YLog(kHVServerSettingsControllerTag, this, kYLogLevelDebug, "ctor {%p}, isNew %d.", static_cast<void*>(this),
         isNew ? 1 : 0);
    // A waiting connection owns its object and reads the edits from it; otherwise the sheet edits a
    // copy, so that nothing reaches the stored entry until the delegate stores it.
    if (activeConnection || !settings)
        settings_ = settings;
    else
        settings_ = YCast<HVCommonSettings>(settings->copy().get());
    bridge_ = std::make_unique<HVServerSettingsBridge>(settings_.get(), activeConnection_.get(), isNew_, selectSecurityTab_);
}

HVServerSettingsController::~HVServerSettingsController()
{
    YLog(kHVServerSettingsControllerTag, this, kYLogLevelDebug, "dtor {%p}.", static_cast<void*>(this));
    bridge_.reset();
}

void HVServerSettingsController::setServerList(HVServerList* list)
{
    bridge_->serverList = list;
}

void* HVServerSettingsController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int32_t HVServerSettingsController::showSheet(HVUIWindow* parentWindow)
{
    // Posted, not called: the delegate runs on a later pass of the main loop, after the sheet has
    // ended and gone off screen.
    bridge_->finished.add(this, &HVServerSettingsController::sheetFinished);
    bridge_->showSheet(parentWindow);
    return 0;
}

void HVServerSettingsController::sheetFinished(bool saved)
{
    if (delegate_) delegate_->serverSettingsControllerDidFinish(this, saved);
}
