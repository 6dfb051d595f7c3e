#include "Engine/ServerList/HVTVModel.h"

#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"

const YClassName HVTVModel::kClassName = "HVTVModel";

void* HVTVModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonModel::cast(name);
}

void HVTVModel::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVSettingsModelImpl::kClassName,
                                                           &create, 1);
}

YObject* HVTVModel::create()
{
    return new HVTVModel;
}

bool HVTVModel::acceptsKind(const YString* kind, const YObject*) const
{
    return kindIs(kind, "settingsModelKind.tvOS");
}

YSmartPtr<YMutableArray> HVTVModel::formItems(const YString* kind, const YObject*, HVSettingsModel* settings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    if (!settings || YCastPtr<HVCloudSettings>(settings)) return list;
    addHeader(list, "Connection", "HV settings connection section header", 0, nullptr, nullptr);
    addKeys(list, {"name"});
    if (cloudAllowed()) addAgentItems(settings, list, false);
    if (agentKindIs(settings, "agent.useAgentNone")) addKeys(list, {"address"});
    if (connectionTypeIs(settings, "connectionTypeVNC"))
        addTVVNCRows(kind, settings, list);
    else if (connectionTypeIs(settings, "connectionTypeRDP"))
        addTVRDPRows(settings, list);
    else if (connectionTypeIs(settings, "connectionTypeHVP"))
        addTVHVPRows(settings, list);
    return list;
}

void HVTVModel::addTVVNCRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"port", "privacy.storeThumbnail"});
    addHeader(list, "Authentication", "HV settings section server auth", 0, nullptr, nullptr);
    addVNCCredentialItems(settings, list);
    addHeader(list, "VNC Settings", "HV settings VNC settings section", 0, nullptr, nullptr);
    addVNCSettingsItems(settings, list, kind);
    if (agentKindIs(settings, "agent.useAgentNone")) addSSHTunnelSelector(settings, list, false, true, true);
}

void HVTVModel::addTVRDPRows(HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"rdp.port", "privacy.storeThumbnail"});
    addHeader(list, "Authentication", "HV settings section server auth", 0, nullptr, nullptr);
    addKeys(list, {"rdp.username", "rdp.password", "rdp.domain"});
    addDesktopSizeItems(settings, list);
    addCompactRDPPerformanceItems(settings, list);
    addHeader(list, "Audio", "HV RDP audio section header", 0, nullptr, nullptr);
    addKeys(list, {"rdp.redirectSound"});
    if (agentKindIs(settings, "agent.useAgentNone")) addTunnelAndGatewaySelectors(settings, list);
    addHeader(list, "Advanced", "HV RDP advanced section header", 0, nullptr, nullptr);
    addRDPAdvancedKeys(list, "RDP Startup comment");
}

// Everything of an HVP entry sits in the Connection section.
void HVTVModel::addTVHVPRows(HVSettingsModel* settings, YMutableArray* list)
{
    if (agentKindIs(settings, "agent.useAgentNone")) addKeys(list, {"hvp.port"});
    addKeys(list, {"privacy.storeThumbnail", "hvp.authType"});
    addHVPCredentialItems(settings, list,
                          {"Password", "Access code", "password prompt", "access code prompt"});
    addKeys(list, {"hvp.qualityLevel"});
    addBoolItem(list, "hvp.enableScaling", "Server Scaling", "[iOS] Server Scaling");
    addBoolItem(list, "hvp.enableSound", "Redirect Sound", "[iOS] Redirect Sound");
    addKeys(list, {"hideLocalCursor", "alwaysShowCursor"});
}
