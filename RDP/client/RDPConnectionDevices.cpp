// The devices the session redirects: one folder as a drive by the entry's folder mode, and the
// printers when the entry asks for them.

#include "RDP/channels/rdpdrPlugin.h"
#include "RDP/client/RDPConnection.h"

#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"

namespace {

constexpr const char* kRDPConnectionDevicesTag = "RDPConnection";

// An entry without a stored mode gives a null string here, which matches no mode and so falls
// through to the printers check.
bool rdpConnectionDevicesIs(const YString* mode, const char* value)
{
    return mode && mode->isEqual(YStr(value).get());
}

} // namespace

// Returns null when there is nothing to redirect. The mode's key says "redirectFilesMode" while
// its values start with "rdp.redirectDisksMode", so a search for one spelling misses the other.
YSmartPtr<RDPSVCPlugin> RDPConnection::deviceRedirectionPlugin(RDPSettings* entry, const YSystemDirectories* directories)
{
    if (!entry) return nullptr;
    const bool printers = entry->boolForKey(YStr("rdp.redirectPrinters").get());
    YSmartPtr<YString> mode = entry->stringForKey(YStr("rdp.redirectFilesMode").get());
    YSmartPtr<YString> label, path;
    if (rdpConnectionDevicesIs(mode.get(), "rdp.redirectDisksMode.allDisks")) {
        label = YStr("Files");
        path = YStr("/");
    } else if (rdpConnectionDevicesIs(mode.get(), "rdp.redirectDisksMode.home")) {
        label = YStr("Home");
        path = directories ? directories->homeDirectory() : nullptr;
        // A named folder that can't be found ends the whole redirection: the printers are dropped
        // with it, even if the entry asks for them.
        if (!path || path->length() == 0) return nullptr;
    } else if (rdpConnectionDevicesIs(mode.get(), "rdp.redirectDisksMode.documents")) {
        label = YStr("Documents");
        path = directories ? directories->documentsDirectory() : nullptr;
        if (!path || path->length() == 0) return nullptr;
    } else if (rdpConnectionDevicesIs(mode.get(), "rdp.redirectDisksMode.customFolder")) {
        label = YStr("Files");
        path = entry->stringForKey(YStr("rdp.redirectDisksCustomFolder").get());
        if (!path || path->length() == 0) return nullptr;
    } else if (!printers) {
        // Reached for "none", an unknown mode or no mode. With printers on, the chain is passed
        // instead and label and path stay null, which makes a plugin for printers without a drive.
        return nullptr;
    }
    YLog(kRDPConnectionDevicesTag, entry, kYLogLevelDebug, "device redirection: folder '%s' printers %d",
         YUTF8OrEmpty(path.get()), int(printers));
    return YSmartPtr<RDPSVCPlugin>(YMake<rdpdrPlugin>(YStr("Halvane 6").get(), label.get(), path.get(), printers).get());
}
