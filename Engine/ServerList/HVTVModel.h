#pragma once
// The form model of the TV kind ("settingsModelKind.tvOS"): flat top sections for a server
// entry, the cloud computer's ID shown but not editable, and the stored SSH host and RD gateway
// choices each under its own header with the hint of why it may be disabled. A cloud computer
// gets an empty form: the TV form is set up for server entries.

#include "Engine/ServerList/HVCommonModel.h"

class HVTVModel : public HVCommonModel {
    Y_DECLARE_CLASS_NAME()
public:
    HVTVModel() = default;
    void* cast(YClassName name) const override;

    // Registers the model under "HVSettingsModelImpl" (priority 1).
    static void registerClass();
    static YObject* create();

    bool acceptsKind(const YString* kind, const YObject* options) const override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options,
                                       HVSettingsModel* settings) override;

private:
    static void addTVVNCRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list);
    static void addTVRDPRows(HVSettingsModel* settings, YMutableArray* list);
    static void addTVHVPRows(HVSettingsModel* settings, YMutableArray* list);
};
