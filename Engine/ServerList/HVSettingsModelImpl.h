#pragma once
// A form model: it decides which keys a settings object's form shows, in which order and under
// which headers, for the form kinds it accepts. Form models register with the class factory as
// implementations of this class; a settings object asks them in the factory's order and uses
// the first that accepts the kind.

#include "Engine/ServerList/HVSettingsModelBuilder.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

class HVSettingsModel;

class HVSettingsModelImpl : public HVSettingsModelBuilder {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual bool acceptsKind(const YString* kind, const YObject* options) const = 0;
    // A new form list for the settings object.
    virtual YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options,
                                               HVSettingsModel* settings) = 0;

protected:
    HVSettingsModelImpl() = default;
};
