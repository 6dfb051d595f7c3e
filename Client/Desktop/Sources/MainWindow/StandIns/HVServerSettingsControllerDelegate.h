#pragma once
// How the server settings editor reports its result: accepted or not, with the editor, whose
// settings are its own edited copy.

#include "RizuDuvadudova/MObject.h"

class HVServerSettingsController;

class HVServerSettingsControllerDelegate : public MObject {
public:
    static const YClassName kClassName; // "HVServerSettingsControllerDelegate"
    virtual void settingsEditorDidFinish(HVServerSettingsController* editor, bool accepted) = 0;

protected:
    ~HVServerSettingsControllerDelegate() = default;
};
