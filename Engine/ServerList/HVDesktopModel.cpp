/*
 * Builds the ordered list of rows and section headers that a settings form shows for one entry.
 * formItems sends a cloud computer one way and other entries another; both start with a general
 * section and then add sections chosen by connection type. The helpers append to a shared list, so
 * the order of calls is the order on screen, and a row belongs to the header most recently added
 * before it. Rows that depend on a setting are decided from its current value, so the list has to
 * be built again after such a value changes.
 */
#include "Engine/ServerList/HVDesktopModel.h"

#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"

const YClassName HVDesktopModel::kClassName = "HVDesktopModel";

void* HVDesktopModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCommonModel::cast(name);
}

// Registers under the name of the base implementation, which is where an entry looks for form
// models. The model can be found only after this has run.
void HVDesktopModel::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVSettingsModelImpl::kClassName,
                                                           &create, 1);
}

YObject* HVDesktopModel::create()
{
    return new HVDesktopModel;
}

// The options play no part in the choice; the two kinds are the sole condition.
bool HVDesktopModel::acceptsKind(const YString* kind, const YObject*) const
{
    return kindIs(kind, "settingsModelKind.Desktop") || kindIs(kind, "settingsModelKind.Live");
}

YSmartPtr<YMutableArray> HVDesktopModel::formItems(const YString* kind, const YObject*,
                                                   HVSettingsModel* settings)
{
    // The class of the entry decides, not its connection type: a cloud computer holds several
    // connections, each with a type of its own, while another entry is treated as a single
    // connection.
    if (auto* cloud = YCastPtr<HVCloudSettings>(settings)) return cloudEntryItems(kind, cloud);
    return serverEntryItems(kind, settings);
}

// Server entries

void HVDesktopModel::addServerHead(HVSettingsModel* settings, YMutableArray* list)
{
    // The null submodel means that the header does not switch to another object, so the rows below
    // it stay with the entry itself.
    addHeader(list, "Connection", "HV settings connection section header", 0, nullptr, "computer");
    addSectionHintText(list, "Basic connection settings", "HV settings auth section hint", "computer");
    addKeys(list, {"name", "categories", "privacy.storeThumbnail"});
    // The agent rows come before the address, and only where the cloud is allowed.
    if (cloudAllowed()) addAgentItems(settings, list, true);
    // Only an entry that uses no agent gets an address row.
    if (agentKindIs(settings, "agent.useAgentNone")) addKeys(list, {"address"});
}

// A type other than the three handled here, or none, leaves just the head section; the list itself
// is never null.
YSmartPtr<YMutableArray> HVDesktopModel::serverEntryItems(const YString* kind, HVSettingsModel* settings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    addServerHead(settings, list);
    if (connectionTypeIs(settings, "connectionTypeVNC")) {
        addVNCServerRows(kind, settings, list);
    } else if (connectionTypeIs(settings, "connectionTypeRDP")) {
        addRDPServerRows(settings, list);
    } else if (connectionTypeIs(settings, "connectionTypeHVP")) {
        // The port row must precede addHVPSection, whose first header would otherwise claim it. It
        // depends on the agent kind, unlike the VNC and RDP port rows, which are added in either
        // case.
        if (agentKindIs(settings, "agent.useAgentNone")) addKeys(list, {"hvp.port"});
        addHVPSection(settings, list);
    }
    return list;
}

void HVDesktopModel::addVNCServerRows(const YString* kind, HVSettingsModel* settings, YMutableArray* list)
{
    // Added before the VNC header, so the port still belongs to the section opened by the head and
    // not to the VNC group.
    addKeys(list, {"port"});
    // Level 0 opens a top section and level 1 a subsection within it; the headers below build on
    // this one.
    addHeader(list, "VNC", "VNC connection section header", 0, nullptr, nullptr);
    addHeader(list, "Authentication", "HV settings section server auth", 1, nullptr, "authentication");
    addSectionHintText(list, "VNC authentication scheme", "HV settings auth section hint", "authentication");
    addVNCCredentialItems(settings, list);
    // A top section of its own: the Settings subsection that follows falls under it.
    if (agentKindIs(settings, "agent.useAgentNone")) addSSHTunnelSelector(settings, list, false, true, false);
    addHeader(list, "Settings", "HV settings VNC settings section", 1, nullptr, "settings");
    addVNCSettingsItems(settings, list, kind);
}

void HVDesktopModel::addRDPServerRows(HVSettingsModel* settings, YMutableArray* list)
{
    // As with VNC, the port comes ahead of the type's own header and so stays with the connection
    // rows.
    addKeys(list, {"rdp.port"});
    addHeader(list, "RDP", "RDP connection section header", 0, nullptr, nullptr);
    addHeader(list, "Authentication", "RDP connection section header", 1, nullptr, "authentication");
    addSectionHintText(list, "RDP authentication parameters", "HV settings auth section hint",
                       "authentication");
    addKeys(list, {"rdp.username", "rdp.password", "rdp.domain"});
    // With an agent in use the whole Gateway subsection is left out, header and hint included.
    if (agentKindIs(settings, "agent.useAgentNone")) {
        addHeader(list, "Gateway", "Gateway connection section header", 1, nullptr, "rdg");
        addSectionHintText(list, "Select either SSH tunnel or RD gateway", "HV settings auth section hint",
                           "rdg");
        // Only one of the two can carry the connection.
        addSSHTunnelSelector(settings, list, gatewayInUse(settings), false, false);
        // Each selector is told whether the other route is in use. With a gateway set and no
        // tunnel, the SSH selector above receives true and this one false.
        addRDGatewaySelector(settings, list, tunnelInUse(settings), false, false);
    }
    addHeader(list, "Settings", "RDP section settings", 1, nullptr, "settings");
    addRDPSettingsItems(settings, list);
    addHeader(list, "Performance", "HV RDP performance section header", 1, nullptr, "performance");
    addRDPPerformanceItems(settings, list);
    addHeader(list, "Startup", "HV RDP startup section header", 1, nullptr, "startup");
    addRDPStartupRows(settings, list);
}

// Shared by server entries and cloud connections. The flag is read from the object passed in,
// which therefore has to be the one the preceding header left current.
void HVDesktopModel::addRDPStartupRows(HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"rdp.alternateShell", "rdp.shellWorkingDirectory"});
    addHintText(list, "Note: startup options are only available on Windows Server", "RDP Startup comment");
    // An imported .rdp file or a link can turn RemoteApp on; the session shows the desktop instead.
    if (flagIsOn(settings, "rdp.remoteAppMode"))
        addHintText(list, "RemoteApp is not available here: this computer opens its whole desktop in one window",
                    "RDP RemoteApp unavailable hint");
}

void HVDesktopModel::addRDPSettingsItems(HVSettingsModel* settings, YMutableArray* list)
{
    addKeys(list, {"rdp.desktopSizeProfile"});
    // Width and height appear only for the custom size profile; with another profile they would
    // have no effect on the choice shown above them.
    if (stringIs(settings, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom"))
        addKeys(list, {"rdp.desktopWidth", "rdp.desktopHeight"});
    addKeys(list, {"rdp.desktopScaleProfile"});
    addHintText(
        list,
        "Note: Autofit and Desktop Scale are only available on non-server Windows editions starting from 8.1",
        "Autofit hint");
    addKeys(list, {"rdp.consoleSession", "rdp.redirectSound", "rdp.redirectSoundRecording",
                   "rdp.redirectPrinters", "rdp.redirectFilesMode"});
    // The folder row follows the mode row directly and shows up only when that mode is the custom
    // folder.
    if (stringIs(settings, "rdp.redirectFilesMode", "rdp.redirectDisksMode.customFolder"))
        addKeys(list, {"rdp.redirectDisksCustomFolder"});
}

void HVDesktopModel::addRDPPerformanceItems(HVSettingsModel* settings, YMutableArray* list)
{
    addSectionHintText(list, "Settings which affect the performance of your RDP connection",
                       "HV settings auth section hint", "performance");
    addKeys(list, {"rdp.performanceProfile", "rdp.compression", "rdp.colorDepth"});
    // The single experience switches are offered only for the custom profile; otherwise the
    // profile row stands alone for them.
    if (stringIs(settings, "rdp.performanceProfile", "rdp.performanceProfileCustom"))
        addRDPExperienceKeys(list);
    addKeys(list, {"rdp.enableNSCodec", "rdp.enableRemoteFX"});
    // The mode row sits right under its switch. With RemoteFX on and a profile that is not custom,
    // the rows run: profile, compression, color depth, NSCodec, RemoteFX, its mode, EGFX.
    if (flagIsOn(settings, "rdp.enableRemoteFX")) addKeys(list, {"rdp.RemoteFXMode"});
    addKeys(list, {"rdp.enableEGFX"});
}

void HVDesktopModel::addHVPSection(HVSettingsModel* settings, YMutableArray* list)
{
    // The headers here name the settings object as their submodel, so the same code serves both
    // callers: for a server entry that is the entry itself, for a cloud computer the subsetting of
    // one connection.
    addHeader(list, "VESK", "VNC connection section header", 0, settings, nullptr);
    addHeader(list, "Authentication", "HVP settings section auth", 1, settings, "authentication");
    addSectionHintText(list, "VESK authentication scheme", "HV settings auth section hint", "authentication");
    addKeys(list, {"hvp.authType"});
    // Passes the titles and prompts for both ways of signing in, password and access code, after
    // the row that selects the type.
    addHVPCredentialItems(settings, list,
                          {"Password", "Access code", "password prompt", "access code prompt"});
    addHeader(list, "Settings", "HV settings HVP params section", 1, settings, "settings");
    addKeys(list, {"hvp.qualityLevel"});
    addBoolItem(list, "hvp.enableSound", "Enable Remote Sound", "[desktop] sound");
    addBoolItem(list, "hvp.enablePrinting", "Enable Remote Printing", "[desktop] printing");
    addKeys(list, {"hvp.keyboardMode", "hideLocalCursor", "alwaysShowCursor"});
}

// Cloud computers

YSmartPtr<YMutableArray> HVDesktopModel::cloudEntryItems(const YString* kind, HVCloudSettings* cloudSettings)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    // The rows of this first section concern the computer as a whole, so no submodel is named; the
    // groups further down switch to their own subsettings.
    addHeader(list, "Computer", "HV settings connection section header", 0, nullptr, "computer");
    addSectionHintText(list, "Basic computer parameters", "HV settings connection section hint", "computer");
    addKeys(list, {"name", "categories", "privacy.storeThumbnail"});
    // A null computer still gets the general section. formItems does not call with null, but this
    // method is public and can be called directly.
    if (!cloudSettings) return list;
    for (YSmartPtr<RFBServerSettings> subsetting :
         YForEach<RFBServerSettings>(cloudSettings->subsettings())) {
        // Null elements are skipped before their type is read. The remaining ones add groups in
        // the order of the subsettings, so a computer with a VNC and an RDP connection shows two
        // groups one after the other; an unknown type adds nothing.
        if (!subsetting) continue;
        if (connectionTypeIs(subsetting, "connectionTypeVNC"))
            addCloudVNCGroup(kind, subsetting, list);
        else if (connectionTypeIs(subsetting, "connectionTypeRDP"))
            addCloudRDPGroup(subsetting, list);
        else if (connectionTypeIs(subsetting, "connectionTypeHVP"))
            addHVPSection(subsetting, list);
    }
    return list;
}

void HVDesktopModel::addCloudVNCGroup(const YString* kind, HVSettingsModel* subsetting, YMutableArray* list)
{
    // The headers name the subsetting, because without it the rows would edit the computer or the
    // connection of the group before. Unlike the server version, there is no SSH tunnel selector.
    addHeader(list, "VNC", "VNC connection section header", 0, subsetting, nullptr);
    addHeader(list, "Authentication", "HV settings section server auth", 1, subsetting, "authentication");
    addSectionHintText(list, "VNC server port and authentication scheme", "HV settings auth section hint",
                       "authentication");
    addVNCCredentialItems(subsetting, list);
    addHeader(list, "Settings", "HV settings VNC settings section", 1, subsetting, "settings");
    addVNCSettingsItems(subsetting, list, kind);
}

// Offers the same settings, performance and startup rows as a server entry through the shared
// helpers, but leaves out the Gateway subsection with its tunnel and gateway selectors.
void HVDesktopModel::addCloudRDPGroup(HVSettingsModel* subsetting, YMutableArray* list)
{
    addHeader(list, "RDP", "VNC connection section header", 0, subsetting, nullptr);
    addHeader(list, "Authentication", "HV settings section server auth", 1, subsetting, "authentication");
    addSectionHintText(list, "RDP port and authentication. Domain is optional.",
                       "HV settings auth section hint", "authentication");
    addKeys(list, {"rdp.username", "rdp.password", "rdp.domain"});
    addHeader(list, "Settings", "RDP section settings", 1, subsetting, "settings");
    // The object passed here must be the one named by the header above: the helper reads its
    // values to pick the rows, and the form applies the edits to the header's submodel.
    addRDPSettingsItems(subsetting, list);
    addHeader(list, "Performance", "RDP section perf", 1, subsetting, "performance");
    addRDPPerformanceItems(subsetting, list);
    // No submodel: the subsetting stays current for the startup rows.
    addHeader(list, "Startup", "HV RDP startup section header", 1, nullptr, "startup");
    addRDPStartupRows(subsetting, list);
}
