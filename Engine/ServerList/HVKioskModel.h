#pragma once
// The form model of the kiosk kinds: one flat form for a server entry that lists the VNC and
// the RDP keys one after the other (the entry's own formItemForKey decides which of them show),
// edits the entry's own SSH tunnel instead of choosing a stored host, and ends with the kiosk
// switches. A cloud computer gets an empty form: kiosks are set up for one server.

#include "Engine/ServerList/HVCommonModel.h"

class HVKioskModel : public HVCommonModel {
    Y_DECLARE_CLASS_NAME()
public:
    HVKioskModel() = default;
    void* cast(YClassName name) const override;

    // Registers the model under "HVSettingsModelImpl" (priority 1).
    static void registerClass();
    static YObject* create();

    bool acceptsKind(const YString* kind, const YObject* options) const override;
    YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options,
                                       HVSettingsModel* settings) override;

    // The "ssh.useTunnel" toggle and, while it is on, the tunnel's own keys.
    static void addSSHTunnelItems(HVSettingsModel* settings, YMutableArray* list);

private:
    static void addKioskCredentialItems(HVSettingsModel* settings, YMutableArray* list);
    static void addKioskRDPItems(const YString* kind, HVSettingsModel* settings, YMutableArray* list);
    static void addKioskSwitches(const YString* kind, HVSettingsModel* settings, YMutableArray* list);
};
