#include "Client/Desktop/Sources/MainWindow/StandIns/HVServerSettingsController.h"

#include <algorithm>

const YClassName HVServerSettingsController::kClassName = "HVServerSettingsController";
const YClassName HVServerSettingsControllerDelegate::kClassName = "HVServerSettingsControllerDelegate";

namespace {
std::vector<HVServerSettingsController*>& HVServerSettingsControllerOpen()
{
    static std::vector<HVServerSettingsController*> open;
    return open;
}
}

HVServerSettingsController::HVServerSettingsController(HVCommonSettings* settings, bool isNew, YObject* pendingConnection)
    : isNew_(isNew), pending_(pendingConnection)
{
    // The editor changes its own copy; the stored entry stays as it is until the result is saved.
    if (settings) settings_ = YCast<HVCommonSettings>(settings->copy().get());
}

HVServerSettingsController::~HVServerSettingsController()
{
    auto& open = HVServerSettingsControllerOpen();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void* HVServerSettingsController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVServerSettingsController::beginSheet()
{
    HVServerSettingsControllerOpen().push_back(this);
}

void HVServerSettingsController::finish(bool accepted)
{
    auto& open = HVServerSettingsControllerOpen();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    YSmartPtr<HVServerSettingsController> keep(this);
    if (delegate_) delegate_->settingsEditorDidFinish(this, accepted);
}

const std::vector<HVServerSettingsController*>& HVServerSettingsController::openEditors()
{
    return HVServerSettingsControllerOpen();
}
