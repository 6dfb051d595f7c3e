/*
 * Keeps one clipboard client and turns its events into readiness flags and the entry's clipboard
 * settings. A client is made first, then its start or failure is recorded, while the agent's
 * capabilities set the entry's flags. The agent's offer of manual actions is remembered apart from
 * those flags, so that a later change of automatic synchronisation can bring them back. Whichever
 * path writes the flags, automatic synchronisation and the user's own send and request are never
 * switched on together.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPClipboardExchange.h"

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kHVPClipboardExchangeTag = "HVRemoteConnHVP";

// A null dictionary, or a lookup or cast that yields null, counts as not offered.
bool hvpClipboardExchangeCapability(const YDictionary* caps, const char* key)
{
    YNumber* value = caps ? YCastPtr<YNumber>(caps->objectForKey(YStr(key).get()).get()) : nullptr;
    return value && value->boolValue();
}

} // namespace

HVRemoteConnectionHVPClipboardExchange::HVRemoteConnectionHVPClipboardExchange(const void* logObject)
    : logObject_(logObject)
{
}

HVRemoteConnectionHVPClipboardExchange::~HVRemoteConnectionHVPClipboardExchange() = default;

void HVRemoteConnectionHVPClipboardExchange::reset()
{
    active_ = false;
    // If this were kept, applyAutoSync could switch on send and request in the next connection
    // because of what the last agent offered.
    userActionsOffered_ = false;
    ready_ = false;
}

// Drops the reference to an earlier client without stopping it and leaves active_ as it was, so
// stop comes before a replacement.
HVPClipboardClient* HVRemoteConnectionHVPClipboardExchange::makeClient()
{
    client_ = YMake<HVPClipboardClient>();
    return client_.get();
}

void HVRemoteConnectionHVPClipboardExchange::stop()
{
    if (!client_) return;
    client_->stop();
    client_ = nullptr;
    active_ = false;
}

bool HVRemoteConnectionHVPClipboardExchange::isClient(const MHVPClipboardClient* client) const
{
    // The check of client_ comes first so that a null argument doesn't match when there is no
    // client.
    return client_ && client == static_cast<const MHVPClipboardClient*>(client_.get());
}

bool HVRemoteConnectionHVPClipboardExchange::isClient(const HVPClientModule* module) const
{
    return client_ && module == static_cast<const HVPClientModule*>(client_.get());
}

YSmartPtr<HVPClipboardClient> HVRemoteConnectionHVPClipboardExchange::client() const
{
    return client_;
}

void HVRemoteConnectionHVPClipboardExchange::didStart()
{
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "clipboard started");
    ready_ = true;
    active_ = true;
}

void HVRemoteConnectionHVPClipboardExchange::didFail(HVPSettings* entry)
{
    // Set before the return for a null entry, so that a session without one isn't left waiting
    // either.
    ready_ = true;
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelWarn, "clipboard failed, disabling it.");
    if (!entry) return;
    // clipboard.canSendPromises isn't in this list and keeps its value: flags of 11001 become
    // 00001.
    for (const char* key : {"clipboard.isAutoSyncAvailable", "clipboard.isAutoSyncEnabled", "clipboard.canUserSend",
                            "clipboard.canUserRequest"})
        entry->setBool(false, YStr(key).get());
}

// entry must not be null. With all three capabilities offered, a policy that allows automatic
// synchronisation gives available and enabled on, send and request off, promises on; a policy
// against it gives the first two off and the other three on.
void HVRemoteConnectionHVPClipboardExchange::takeServerCaps(const YDictionary* caps, bool policyAllowsAutoSync, HVPSettings* entry)
{
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "got new server caps.");
    const bool autoSync = hvpClipboardExchangeCapability(caps, "autoSyncAvailable") && policyAllowsAutoSync;
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "autoSyncAvailable: %d.", autoSync ? 1 : 0);
    entry->setBool(autoSync, YStr("clipboard.isAutoSyncAvailable").get());
    entry->setBool(autoSync, YStr("clipboard.isAutoSyncEnabled").get());
    // The client is told the policy alone, so it can hear true while the agent offers no automatic
    // synchronisation.
    if (client_) client_->setAutoSyncAvailable(policyAllowsAutoSync);
    // Stores the plain offer, before automatic synchronisation overrides it below, because
    // applyAutoSync needs it.
    userActionsOffered_ = hvpClipboardExchangeCapability(caps, "getSetAvailable");
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "getSetAvailable: %d.", userActionsOffered_ ? 1 : 0);
    bool userActions = userActionsOffered_;
    if (autoSync) {
        YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "have autoSync, forcing getSetAvailable to false.");
        userActions = false;
    }
    entry->setBool(userActions, YStr("clipboard.canUserSend").get());
    entry->setBool(userActions, YStr("clipboard.canUserRequest").get());
    const bool promises = hvpClipboardExchangeCapability(caps, "supportsPromises");
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "canSendPromises: %d.", promises ? 1 : 0);
    entry->setBool(promises, YStr("clipboard.canSendPromises").get());
}

bool HVRemoteConnectionHVPClipboardExchange::applyAutoSync(HVPSettings* current, HVPSettings* changed)
{
    YSmartPtr<YString> autoSyncKey = YStr("clipboard.isAutoSyncEnabled");
    const bool autoSync = changed->boolForKey(autoSyncKey.get());
    // An unchanged value leaves every flag alone, send and request included.
    if (autoSync == current->boolForKey(autoSyncKey.get())) return false;
    YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "clipboard settings changed.");
    current->setValueForKey(YNumber::numberWithBool(autoSync).get(), autoSyncKey.get());
    if (client_) client_->setAutoSyncAvailable(autoSync);
    if (autoSync)
        YLog(kHVPClipboardExchangeTag, logObject_, kYLogLevelDebug, "autoSync enabled, forcing canUserSend/RequestClipboard to false.");
    // Turning automatic synchronisation off allows send and request if the agent offered them, and
    // leaves both off if it didn't; turning it on clears both.
    const bool userActions = !autoSync && userActionsOffered_;
    current->setValueForKey(YNumber::numberWithBool(userActions).get(), YStr("clipboard.canUserSend").get());
    current->setValueForKey(YNumber::numberWithBool(userActions).get(), YStr("clipboard.canUserRequest").get());
    return true;
}

YResult HVRemoteConnectionHVPClipboardExchange::sendPromises(HVClipboard* clipboard)
{
    // Both checks count: reset clears active_ but keeps the client, so sending is refused until
    // didStart runs again.
    return active_ && client_ ? client_->sendPromises(clipboard) : kYResultFail;
}

YResult HVRemoteConnectionHVPClipboardExchange::sendData(HVClipboard* clipboard)
{
    return active_ && client_ ? client_->sendData(clipboard) : kYResultFail;
}

YResult HVRemoteConnectionHVPClipboardExchange::sendDataRequest(HVClipboard* wanted)
{
    return client_ ? client_->sendDataRequest(wanted) : kYResultFail;
}
