#pragma once
// The form model of this application: the settings sheet of an entry ("settingsModelKind.Desktop")
// and the setting toggles a viewer with a running connection offers ("settingsModelKind.Live").
// The two kinds differ only in a VNC entry's Settings subsection. A server entry gets its
// Connection section and the sections of its type; a cloud computer gets its Computer section
// and one group of sections per connection, each naming that connection's subsetting as the
// submodel of its rows.

#include "Engine/ServerList/HVCommonModel.h"

class HVCloudSettings;

class HVDesktopModel : public HVCommonModel {
    Y_DECLARE_CLASS_NAME()
public:
    HVDesktopModel() = default;
    void* cast(YClassName name) const override;

    // Registers the model under "HVSettingsModelImpl" (priority 1).
    static void registerClass();
    static YObject* create();

    bool acceptsKind(const YString* kind, const YObject* options) const override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options,
                                       HVSettingsModel* settings) override;

    static YSmartPtr<YMutableArray> serverEntryItems(const YString* kind, HVSettingsModel* settings);
    // Makes and keeps the subsettings the computer lacks.
    static YSmartPtr<YMutableArray> cloudEntryItems(const YString* kind, HVCloudSettings* cloudSettings);
    static void addRDPSettingsItems(HVSettingsModel* settings, YMutableArray* list);
    static void addRDPPerformanceItems(HVSettingsModel* settings, YMutableArray* list);
    // The VESK sections, their headers naming the entry or subsetting as their submodel.
    static void addHVPSection(HVSettingsModel* settings, YMutableArray* list);

private:
    static void addServerHead(HVSettingsModel* settings, YMutableArray* list);
    static void addVNCServerRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list);
    static void addRDPServerRows(HVSettingsModel* settings, YMutableArray* list);
    static void addRDPStartupRows(HVSettingsModel* settings, YMutableArray* list);
    static void addCloudVNCGroup(const YString* kind, HVSettingsModel* subsetting, YMutableArray* list);
    static void addCloudRDPGroup(HVSettingsModel* subsetting, YMutableArray* list);
};
