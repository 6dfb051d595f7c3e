// Settings of older versions: stored entries that pointed at a cloud computer become that
// computer's subsettings once, and a VNC password for an unstored entry may sit among the
// internet-password items that older versions and the system's screen sharing kept.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"
#include "ZoduDideruz/Keychain/MKeychainVNCStuff.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

namespace {

const char* const kHVServerListImportTag = "HVServerList";
const char* const kHVServerListImportedKey = "kHVServerListOldSettingsImported";

const char* hvServerListImportText(const YString* value)
{
    return value && value->UTF8String() ? value->UTF8String() : "(null)";
}

} // namespace

void HVServerList::importOldSettingsIfNeeded()
{
    YSmartPtr<YAppSettings> settings = appSettings();
    if (YAppSettings::boolForKey(settings, YStr(kHVServerListImportedKey)) || !isCloudListValid()) return;
    // A folder that is being synchronised is complete only once the store is in step.
    if (entryFileStore() && entryFileStore()->isEnabled() && !isCloudStorageReady()) return;
    YLog(kHVServerListImportTag, this, kYLogLevelDebug, "Old settings we not yet imported");
    if (importOldSettings() < 0) {
        YLog(kHVServerListImportTag, this, kYLogLevelWarn, "Error during old settings import");
        return;
    }
    if (!settings) return;
    YAppSettings::setBoolForKey(settings, true, YStr(kHVServerListImportedKey));
    settings->synchronize();
}

YResult HVServerList::importOldSettings()
{
    YLog(kHVServerListImportTag, this, kYLogLevelDebug, "Importing old settings...");
    YResult result = kYResultOK;
    int imported = 0;
    YSmartPtr<YMutableArray> cloudEntries = YMutableArray::array();
    for (YSmartPtr<HVCloudSettings> entry : YForEach<HVCloudSettings>(entries_))
        if (entry) cloudEntries->addObject(entry);
    for (YSmartPtr<HVCloudSettings> entry : YForEach<HVCloudSettings>(cloudEntries)) {
        YSmartPtr<YString> machine = entry->agentMachineUID();
        for (YSmartPtr<HVServerInfoConnection> connection : YForEach<HVServerInfoConnection>(entry->connections())) {
            YSmartPtr<YString> name = subsettingFileName(machine, connection);
            YSmartPtr<YString> label = connectionLabel(connection);
            if (!name || !entryFileStore()) continue;
            if (entryFileStore()->contentsOfFile(name)) {
                YLog(kHVServerListImportTag, this, kYLogLevelDebug, "Already have data for %s and conn type %s",
                     hvServerListImportText(machine), hvServerListImportText(label));
                continue;
            }
            YLog(kHVServerListImportTag, this, kYLogLevelDebug, "Checking cloud %s conn %s",
                 hvServerListImportText(machine), hvServerListImportText(label));
            const int count = importMatchingEntries(entry, connection);
            if (count < 0) result = kYResultFail;
            else imported += count;
        }
    }
    YLog(kHVServerListImportTag, this, kYLogLevelDebug, "Import finished, imported %d connections.", imported);
    return result;
}

int HVServerList::importMatchingEntries(HVCloudSettings* cloudEntry, const HVServerInfoConnection* connection)
{
    YSmartPtr<YString> machine = cloudEntry->agentMachineUID();
    YSmartPtr<YString> uid = makeSubsettingUID(machine, connection);
    if (!uid) return 0;
    int imported = 0;
    bool failed = false;
    for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(YMutableArray::arrayWithArray(entries_))) {
        if (!entry || isCloudEntry(entry) || !YEqualObjects(entry->agentMachineUID(), machine) ||
            !YEqualObjects(entry->connectionType(), connection->connectionType()) || entry->port() != connection->port())
            continue;
        YLog(kHVServerListImportTag, this, kYLogLevelDebug, "matched machine & connection type (%s %s) on setting %s, importing.",
             hvServerListImportText(machine), hvServerListImportText(connectionLabel(connection)),
             hvServerListImportText(entry->name()));
        entry->loadCredentialsIfNeeded();
        YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(entry);
        copy->dictionary()->setBoolForKey(true, YStr("settings.isSubsetting"));
        copy->setServerUid(uid);
        copy->setName(YStr("subsetting"));
        copy->dictionary()->removeObjectForKey(YStr("categories"));
        if (saveSubsetting(copy) < 0) failed = true;
        else ++imported;
        cloudEntry->removeSubsetting(connection);
    }
    return failed ? -1 : imported;
}

YResult HVServerList::oldKeychainCredentials(const RFBServerSettings* settings, YSmartPtr<YString>* user,
                                             YSmartPtr<YString>* password) const
{
    if (!settings || storedServerWithUID(settings->serverUid()) || !keychain()) return kYResultFail;
    auto* vnc = YCastPtr<MKeychainVNCStuff>(keychain());
    YSmartPtr<YString> host = settings->address();
    if (!vnc || !host) return kYResultFail;
    YSmartPtr<YString> server = host;
    YSmartPtr<YDictionary> attributes = vnc->internetPasswordAttributes(server);
    YSmartPtr<YString> bonjour = YStr(".local.");
    if (!attributes && host->hasSuffix(bonjour) && host->length() > bonjour->length()) {
        server = host->substringToIndex(host->length() - bonjour->length())->stringByAppendingString(YStr("._rfb._tcp.local"));
        attributes = vnc->internetPasswordAttributes(server);
    }
    YSmartPtr<YString> account = attributes ? attributes->stringForKey(YStr("acct")) : nullptr;
    YSmartPtr<YData> data = account ? vnc->internetPassword(account, server) : nullptr;
    YSmartPtr<YString> text = data ? YString::stringWithBytes(data->bytes(), data->length(), kYStringEncodingUTF8) : nullptr;
    if (!account || !text) return kYResultFail;
    if (user) *user = account;
    if (password) *password = text;
    return kYResultOK;
}
