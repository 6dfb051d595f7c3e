// The SSH hosts and RD gateways of the server list: their files, their items, and the move of
// the tunnel keys that older entries carried inline into shared hosts.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/HVServerFolderStorage.h"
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
#include "ZoduDideruz/AppServices/YFileStorage.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

namespace {

const char* const kTag = "HVServerList";

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

bool sameData(const YData* a, const YData* b)
{
    return a && b && a->isEqual(b);
}

} // namespace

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
    int64_t index = indexOfGatewayWithUID(sshServers_, uid);
    if (index == kNotFound) return nullptr;
    return YCast<SSHServerSettings>(sshServers_->objectAtIndex(static_cast<uint64_t>(index)));
}

void HVServerList::saveSSHServer(SSHServerSettings* host)
{
    writeSSHServer(host, true);
}

void HVServerList::writeSSHServer(SSHServerSettings* host, bool notify)
{
    if (!host) return;
    writeHost(host, sshServers_, "sshserver");
    if (notify) onSSHServersChanged.call(this);
}

void HVServerList::removeSSHServer(const YString* uid)
{
    if (!isUsableUID(uid)) return;
    removeHost(uid, sshServers_, "ssh.tunnelUID", "Saving affected server %s by removed SSH server");
    if (sshKeyStorage_) sshKeyStorage_->removeDataForKey(uid);
    onSSHServersChanged.call(this);
}

YSmartPtr<YDictionary> HVServerList::hostDictionary(const YString* fileName) const
{
    YSmartPtr<YData> data = entryStore_ ? entryStore_->contentsOfFile(fileName) : nullptr;
    if (!data) return nullptr;
    return YCast<YDictionary>(YPropertyList::objectWithBinaryData(data).get());
}

void HVServerList::loadSSHServerFile(const YString* fileName, bool notify)
{
    YSmartPtr<YDictionary> stored = hostDictionary(fileName);
    if (!stored) return;
    YSmartPtr<YString> uid = stored->stringForKey(text("ssh.tunnelUID"));
    if (!isUsableUID(uid)) {
        YLog(kTag, this, kYLogLevelDebug, "invalid uid, ignoring");
        return;
    }
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(stored, keychain_.get());
    rememberFileName(uid, fileName);
    YSmartPtr<YData> oldKey =
        sshKeyStorage_ && host->usesPublicKey() ? sshKeyStorage_->dataForKey(uid) : nullptr;
    if (oldKey) {
        YLog(kTag, this, kYLogLevelDebug, "Importing SSH key for old SSH server");
        host->setPrivateKeyContent(oldKey);
        host->saveCredentials();
        // The old file is the only copy of the key until the item holds it.
        YSmartPtr<SSHServerSettings> check = YMake<SSHServerSettings>(stored, keychain_.get());
        if (sameData(check->privateKeyContent(), oldKey))
            sshKeyStorage_->removeDataForKey(uid);
        else
            YLog(kTag, this, kYLogLevelWarn, "SSH key not stored in the keychain, keeping its file");
    }
    replaceOrAppendHost(sshServers_, host);
    if (notify) onSSHServersChanged.call(this);
}

void HVServerList::replaceOrAppendHost(YMutableArray* hosts, HVGatewaySettings* host)
{
    int64_t index = indexOfGatewayWithUID(hosts, host->uid());
    if (index == kNotFound)
        hosts->addObject(host);
    else
        hosts->replaceObjectAtIndex(static_cast<uint64_t>(index), host);
}

void HVServerList::writeHost(HVGatewaySettings* host, YMutableArray* hosts, const char* extension)
{
    YSmartPtr<YString> uid = host->uid();
    if (!isUsableUID(uid)) {
        YLog(kTag, this, kYLogLevelWarn, "invalid uid, not saving");
        return;
    }
    replaceOrAppendHost(hosts, host);
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(host->storedDictionary());
    YSmartPtr<YString> name = uid->stringByAppendingFormat(".%s", extension);
    YSmartPtr<YString> previous = fileNameForUID(uid);
    if (previous && !previous->isEqualToString(name)) removeEntryFile(previous);
    rememberFileName(uid, name);
    if (entryStore_ && entryStore_->storeData(data, name) == kYResultOK) indexFolderName(uid, name);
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
        YSmartPtr<YString> keyText = text(key);
        for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(entries_)) {
            YSmartPtr<YString> named = entry ? entry->dictionary()->stringForKey(keyText) : nullptr;
            if (!named || !named->isEqualToString(uid)) continue;
            YSmartPtr<RFBServerSettings> copy = RFBServerSettings::copyOf(entry);
            copy->setValueForKey(nullptr, keyText);
            affected->addObject(copy);
        }
        for (YSmartPtr<RFBServerSettings> entry : YForEach<RFBServerSettings>(affected)) {
            YLog(kTag, this, kYLogLevelDebug, message, entry->serverUid()->UTF8String());
            saveServer(entry);
        }
    }
    if (YSmartPtr<YString> name = fileNameForUID(uid)) removeEntryFile(name);
    fileNames_->removeObjectForKey(uid);
}

void HVServerList::moveInlineHosts(RFBServerSettings* settings)
{
    moveInlineTunnel(settings);
    moveInlineGateway(settings);
}

void HVServerList::moveInlineTunnel(RFBServerSettings* settings)
{
    YSmartPtr<SSHServerSettings> inlineTunnel = settings->sshTunnelSettings();
    if (!inlineTunnel) return;
    // The host keeps its secrets where the entry keeps them.
    YKeychain* store = settings->credentialStore() ? settings->credentialStore() : keychain_.get();
    YSmartPtr<SSHServerSettings> host = YMake<SSHServerSettings>(inlineTunnel->dictionary(), store);
    host->setUID(host->contentUID());
    YSmartPtr<SSHServerSettings> existing = sshServerWithUID(host->uid());
    if (!existing || !existing->isEqual(host)) {
        // A host of the same place with other secrets stays as it is; this one is a new host.
        if (existing) host->setUID(YGUID::guid()->string());
        writeSSHServer(host, false);
    }
    settings->setBool(false, text("ssh.useTunnel"));
    settings->setValueForKey(host->uid(), text("ssh.tunnelUID"));
}

void HVServerList::moveInlineGateway(RFBServerSettings*)
{
    // RD gateways are read once their entry class is in.
}

void HVServerList::loadRDGatewayFile(const YString*, bool) {}
