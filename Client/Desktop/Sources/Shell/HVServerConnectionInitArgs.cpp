// Filling the record a new session is created from.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

const char* const kHVServerConnectionInitArgsTag = "ServerConnection";

bool appSetting(YAppSettings* settings, const char* key)
{
    return YAppSettings::boolForKey(settings, YString::stringWithUTF8String(key).get());
}

} // namespace

uint32_t HVServerConnection::engineFlags(bool fileTransferOnly) const
{
    if (fileTransferOnly) return kHVInitFlagFileTransferOnly;
    uint32_t flags = kHVInitFlagClipboard | kHVInitFlagDragAndDrop | kHVInitFlagAppleFileTransfer;
    if (!HVGlobalPolicy::isClipboardAutosyncAllowed()) {
        YLog(kHVServerConnectionInitArgsTag, this, kYLogLevelDebug, "clipboard autosync disabled.");
        flags |= kHVInitFlagNoClipboardAutosync;
    }
    if (HVGlobalPolicy::isAppleVirtualSessionForced()) {
        YLog(kHVServerConnectionInitArgsTag, this, kYLogLevelDebug, "apple virtual session forced.");
        flags |= kHVInitFlagAppleVirtualSession;
    }
    if (!HVGlobalPolicy::isSleepNotificationAllowed()) {
        YLog(kHVServerConnectionInitArgsTag, this, kYLogLevelDebug, "sleep notification disabled.");
        flags |= kHVInitFlagNoSleepNotification;
    }
    YSmartPtr<YAppSettings> app = entry_.appSettings();
    if (!appSetting(app.get(), "assistMode")) flags |= kHVInitFlagControlMode;
    if (appSetting(app.get(), "enableAutoreconnect")) flags |= kHVInitFlagAutoreconnect;
    // The policy is asked only when the user wants the upload.
    if (!(appSetting(app.get(), "uploadConnInfo") && HVGlobalPolicy::isCloudAllowed()))
        flags |= kHVInitFlagNoConnectionInfoUpload;
    return flags;
}

YSmartPtr<HVRemoteConnectionInitArgs> HVServerConnection::makeInitArgs(bool fileTransferOnly)
{
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->flags = engineFlags(fileTransferOnly);
    entry_.resolveTunnel();
    args->sshServer = entry_.sshServer();
    args->rdGateway = entry_.rdGateway();
    args->settings = entry_.settings();
    args->appSettings = entry_.appSettings();
    if (HVServerList* list = entry_.serverList()) args->hostsTable = list->resolvedHostAddresses();
    return args;
}

YSmartPtr<HVRemoteConnectionInitArgs> HVServerConnection::makePlaybackInitArgs() const
{
    YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
    args->settings = entry_.settings();
    return args;
}
