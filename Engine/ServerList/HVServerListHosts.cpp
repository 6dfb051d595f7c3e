// The SSH hosts and RD gateways of the server list: their files, their items, and the move of
// the tunnel keys that older entries carried inline into shared hosts.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

namespace {

const char* const kHVServerListHostsTag = "HVServerList";

bool sameData(const YData* a, const YData* b)
{
    return a && b && a->isEqual(b);
}

// Gives the candidate the UID of a stored host that is equal to it but for the UID (secrets
// included) and answers true; else the candidate keeps its own UID.
bool takeEqualHost(const YArray* hosts, HVGatewaySettings* candidate)
{
    YSmartPtr<YString> own = candidate->uid();
    for (YSmartPtr<HVGatewaySettings> host : YForEach<HVGatewaySettings>(hosts)) {
        if (!host) continue;
        candidate->setUID(host->uid());
        if (host->isEqual(candidate)) return true;
    }
    candidate->setUID(own);
    return false;
}

// The UID of a host made from an entry's own keys: that of an equal stored host, else its content
// UID, else (a stored host has that UID but other secrets, which must not be lost) a fresh GUID.
// True when the host is new and is to be written.
bool chooseMovedHostUID(const YArray* hosts, HVGatewaySettings* candidate)
{
    candidate->setUID(candidate->contentUID());
    if (takeEqualHost(hosts, candidate)) return false;
    if (HVServerList::indexOfGatewayWithUID(hosts, candidate->uid()) != HVServerList::kNotFound)
        candidate->setUID(YGUID::guid()->string());
    return true;
}

// The suffixes of the host files, made once for the loads that look at every file of the folder.
struct HVServerListHostsSuffixes {
    YSmartPtr<YString> ssh = YStr(".sshserver");
    YSmartPtr<YString> gateway = YStr(".rdgateway");
};

const HVServerListHostsSuffixes& hvServerListHostsSuffixes()
{
    static const HVServerListHostsSuffixes made;
    return made;
}

} // namespace

void HVServerList::openSharedHosts(const YString* sshKeysFolderPath)
{
    sharedHosts_.open(sshKeysFolderPath);
}

void HVServerList::dropLoadedHosts()
{
    sharedHosts_.removeAll();
}

void HVServerList::loadHostFiles(const YArray* names, bool notify)
{
    // Hosts read their items as they are made; without the keychain's answer they read again.
    sharedHosts_.setUnanswered(keychain() && !keychain()->isLoaded());
    for (YSmartPtr<YString> name : YForEach<YString>(names)) {
        if (!name) continue;
        if (name->hasSuffix(hvServerListHostsSuffixes().gateway))
            loadRDGatewayFile(name, notify);
        else if (name->hasSuffix(hvServerListHostsSuffixes().ssh))
            loadSSHServerFile(name, notify);
    }
}

void HVServerList::readHostItemsAgain()
{
    if (!sharedHosts_.takeUnanswered()) return;
    YLog(kHVServerListHostsTag, this, kYLogLevelDebug, "reading the hosts' keychain items again");
    sharedHosts_.loadCredentials();
}

int64_t HVServerList::indexOfGatewayWithUID(const YArray* hosts, const YString* uid)
{
    if (!uid || !hosts) return kNotFound;
    for (uint64_t i = 0; i < hosts->count(); ++i) {
        const auto* host = YCastPtr<HVGatewaySettings>(hosts->objectAtIndex(i));
        YSmartPtr<YString> held = host ? host->uid() : nullptr;
        if (held && held->isEqualToString(uid)) return static_cast<int64_t>(i);
    }
    return kNotFound;
}

YSmartPtr<SSHServerSettings> HVServerList::sshServerWithUID(const YString* uid) const
{
    int64_t index = indexOfGatewayWithUID(sshServers(), uid);
    if (index == kNotFound) return nullptr;
    return YCast<SSHServerSettings>(sshServers()->objectAtIndex(static_cast<uint64_t>(index)));
}

void HVServerList::saveSSHServer(SSHServerSettings* host)
{
    writeSSHServer(host, true);
}

void HVServerList::writeSSHServer(SSHServerSettings* host, bool notify)
{
    if (!host) return;
    writeHost(host, sshServers(), "sshserver");
    if (notify) onSSHServersChanged.call(this);
}

void HVServerList::removeSSHServer(const YString* uid)
{
    if (!isUsableUID(uid)) return;
    removeHost(uid, sshServers(), "ssh.tunnelUID", "Saving affected server %s by removed SSH server");
    if (YFileStorage* keys = sshKeyStorage()) keys->removeDataForKey(uid);
    onSSHServersChanged.call(this);
}

YSmartPtr<YDictionary> HVServerList::hostDictionary(const YString* fileName) const
{
    YSmartPtr<YData> data = entryFileStore() ? entryFileStore()->contentsOfFile(fileName) : nullptr;
    if (!data) return nullptr;
    return YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get());
}

void HVServerList::loadSSHServerFile(const YString* fileName, bool notify)
{
    YSmartPtr<YDictionary> stored = hostDictionary(fileName);
    if (!stored) return;
    YSmartPtr<YString> uid = stored->stringForKey(YStr("ssh.tunnelUID"));
    if (!isUsableUID(uid)) {
        YLog(kHVServerListHostsTag, this, kYLogLevelDebug, "invalid uid, ignoring");
        return;
    }
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(stored, cloudKeychain());
    rememberFileName(uid, fileName);
    YSmartPtr<YData> oldKey =
        sshKeyStorage() && host->usesPublicKey() ? sshKeyStorage()->dataForKey(uid) : nullptr;
    if (oldKey) {
        YLog(kHVServerListHostsTag, this, kYLogLevelDebug, "Importing SSH key for old SSH server");
        host->setPrivateKeyContent(oldKey);
        host->saveCredentials();
        // The old file is the only copy of the key until the item holds it.
        YSmartPtr<SSHServerSettings> check = YMake<SSHServerSettings>(stored, cloudKeychain());
        if (sameData(check->privateKeyContent(), oldKey))
            sshKeyStorage()->removeDataForKey(uid);
        else
            YLog(kHVServerListHostsTag, this, kYLogLevelWarn, "SSH key not stored in the keychain, keeping its file");
    }
    HVServerListSharedHosts::replaceOrAppend(sshServers(), host);
    if (notify) onSSHServersChanged.call(this);
}

void HVServerList::writeHost(HVGatewaySettings* host, YMutableArray* hosts, const char* extension)
{
    YSmartPtr<YString> uid = host->uid();
    if (!isUsableUID(uid)) {
        YLog(kHVServerListHostsTag, this, kYLogLevelWarn, "invalid uid, not saving");
        return;
    }
    HVServerListSharedHosts::replaceOrAppend(hosts, host);
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(host->storedDictionary());
    YSmartPtr<YString> name = uid->stringByAppendingFormat(".%s", extension);
    YSmartPtr<YString> previous = fileNameForUID(uid);
    if (previous && !previous->isEqualToString(name)) removeEntryFile(previous);
    rememberFileName(uid, name);
    if (entryFileStore() && entryFileStore()->storeData(data, name) == kYResultOK) indexFolderName(uid, name);
    host->saveCredentials();
}

void HVServerList::removeHost(const YString* uid, YMutableArray* hosts, const char* key, const char* message)
{
    int64_t index = indexOfGatewayWithUID(hosts, uid);
    if (index != kNotFound) {
        auto* host = YCastPtr<HVGatewaySettings>(hosts->objectAtIndex(static_cast<uint64_t>(index)));
        host->removeCredentials();
        hosts->removeObjectAtIndex(static_cast<uint64_t>(index));
        YSmartPtr<YMutableArray> affected = YMutableArray::array();
        YSmartPtr<YString> keyText = YStr(key);
        for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(entries_)) {
            YSmartPtr<YString> named = entry ? entry->dictionary()->stringForKey(keyText) : nullptr;
            if (!named || !named->isEqualToString(uid)) continue;
            YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(entry);
            copy->setValueForKey(nullptr, keyText);
            affected->addObject(copy);
        }
        for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(affected)) {
            YLog(kHVServerListHostsTag, this, kYLogLevelDebug, message, entry->serverUid()->UTF8String());
            saveServer(entry);
        }
    }
    if (YSmartPtr<YString> name = fileNameForUID(uid)) removeEntryFile(name);
    forgetFileName(uid);
}

void HVServerList::moveInlineHosts(RFBServerSettings* settings)
{
    moveInlineTunnel(settings);
    moveInlineGateway(settings);
}

void HVServerList::moveInlineTunnel(RFBServerSettings* settings)
{
    if (!settings->dictionary()->boolForKey(YStr("ssh.useTunnel"))) return;
    YSmartPtr<SSHServerSettings> inline_ = settings->sshTunnelSettings();
    if (!inline_) return;
    // Shared hosts keep their secrets in the cloud keychain, as every other host does.
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(inline_->dictionary(), cloudKeychain());
    if (chooseMovedHostUID(sshServers(), host)) writeSSHServer(host, false);
    settings->setBool(false, YStr("ssh.useTunnel"));
    settings->setValueForKey(host->uid(), YStr("ssh.tunnelUID"));
}

void HVServerList::moveInlineGateway(RFBServerSettings* settings)
{
    if (!YCastPtr<RDPSettings>(settings) || !settings->dictionary()->boolForKey(YStr("rdp.tsgEnabled")))
        return;
    YSmartPtr<RDGServerSettings> gateway = RDGServerSettings::gatewayFromInlineKeys(settings);
    if (!gateway) return;
    if (chooseMovedHostUID(rdGateways(), gateway)) writeRDGateway(gateway, false);
    settings->setBool(false, YStr("rdp.tsgEnabled"));
    settings->setValueForKey(gateway->uid(), YStr("rdpTsg.UID"));
}

YSmartPtr<RDGServerSettings> HVServerList::rdGatewayWithUID(const YString* uid) const
{
    int64_t index = indexOfGatewayWithUID(rdGateways(), uid);
    if (index == kNotFound) return nullptr;
    return YCast<RDGServerSettings>(rdGateways()->objectAtIndex(static_cast<uint64_t>(index)));
}

void HVServerList::saveRDGateway(RDGServerSettings* gateway)
{
    writeRDGateway(gateway, true);
}

void HVServerList::writeRDGateway(RDGServerSettings* gateway, bool notify)
{
    if (!gateway) return;
    writeHost(gateway, rdGateways(), "rdgateway");
    if (notify) onRDGatewaysChanged.call(this);
}

void HVServerList::removeRDGateway(const YString* uid)
{
    if (!isUsableUID(uid)) return;
    removeHost(uid, rdGateways(), "rdpTsg.UID", "Saving affected server %s by removed RDG server");
    onRDGatewaysChanged.call(this);
}

void HVServerList::loadRDGatewayFile(const YString* fileName, bool notify)
{
    YSmartPtr<YDictionary> stored = hostDictionary(fileName);
    if (!stored) return;
    YSmartPtr<YString> uid = stored->stringForKey(YStr("rdpTsg.UID"));
    if (!isUsableUID(uid)) {
        YLog(kHVServerListHostsTag, this, kYLogLevelDebug, "invalid uid, ignoring");
        return;
    }
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(stored, cloudKeychain());
    rememberFileName(uid, fileName);
    HVServerListSharedHosts::replaceOrAppend(rdGateways(), gateway);
    if (notify) onRDGatewaysChanged.call(this);
}
