#pragma once
// The form model of phones and tablets ("settingsModelKind.iOS", "settingsModelKind.Android" and
// their live kinds). A server entry gets a Common and a Connection head (left out when the entry
// is shown as the submodel of a cloud computer) and flat sections of its type; a cloud computer
// gets one submodel row per connection; the live kinds get the actions and toggles of a running
// connection.
//
// Options read (a dictionary; anything else reads as no options):
//   "kRFBServerSettingsModelOption_OnlySubmodel"        no head and no port key
//   "kRFBServerSettingsModelOption_HideCategorySelector" no "categories" key
//   the action flags of the live form ("takeScreenshot", "zoom11", ...)

#include "Engine/ServerList/HVCommonModel.h"

class HVCloudSettings;

class HVMobileModel : public HVCommonModel {
    Y_DECLARE_CLASS_NAME()
public:
    HVMobileModel() = default;
    void* cast(YClassName name) const override;

    // Registers the model under "HVSettingsModelImpl" (priority 1).
    static void registerClass();
    static YObject* create();

    bool acceptsKind(const YString* kind, const YObject* options) const override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options,
                                       HVSettingsModel* settings) override;

    static YSmartPtr<YMutableArray> liveItems(const YString* kind, const YObject* options,
                                              HVSettingsModel* settings);
    // Makes and keeps the subsettings the computer lacks.
    static YSmartPtr<YMutableArray> cloudEntryItems(const YString* kind, const YObject* options,
                                                    HVCloudSettings* cloudSettings);

private:
    static YSmartPtr<YMutableArray> serverEntryItems(const YString* kind, const YObject* options,
                                                     HVSettingsModel* settings);
    static void addCommonHead(const YObject* options, YMutableArray* list);
    static void addMobileVNCRows(const YString* kind, HVSettingsModel* settings, bool withPort,
                                 YMutableArray* list);
    static void addMobileRDPRows(const YString* kind, HVSettingsModel* settings, bool withPort,
                                 YMutableArray* list);
    static void addMobileHVPRows(HVSettingsModel* settings, bool withPort, YMutableArray* list);
    static void addActionButtons(const YObject* options, YMutableArray* list);
    static void addLiveRDPRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list);
    static void addLiveHVPRows(HVSettingsModel* settings, YMutableArray* list);
    static void addViewerRows(HVSettingsModel* settings, YMutableArray* list);
};
