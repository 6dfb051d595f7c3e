#pragma once
// Who hears how the per-server settings sheet ended: saved or not, with the controller, whose
// settings are the edited object.

#include "RizuDuvadudova/MObject.h"

class HVServerSettingsController;

class HVServerSettingsControllerDelegate : public MObject {
public:
    static const YClassName kClassName; // "HVServerSettingsControllerDelegate"
    virtual void serverSettingsControllerDidFinish(HVServerSettingsController* controller, bool saved) = 0;

protected:
    ~HVServerSettingsControllerDelegate() = default;
};
