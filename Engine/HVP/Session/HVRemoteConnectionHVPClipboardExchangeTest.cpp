// The HVP session's clipboard exchange without a channel: the entry's clipboard flags by the
// agent's capabilities, the policy against automatic synchronisation and the user's live choice,
// a failed channel, and the exchanges refused before the client has started.

#include "Engine/HVP/Session/HVRemoteConnectionHVPClipboardExchange.h"

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YDictionary> HVRemoteConnectionHVPClipboardExchangeCaps(int autoSync, int getSet, int promises)
{
    YSmartPtr<YMutableDictionary> caps = YMutableDictionary::dictionary();
    caps->setObjectForKey(YNumber::numberWithInt(autoSync).get(), YStr("autoSyncAvailable").get());
    caps->setObjectForKey(YNumber::numberWithInt(getSet).get(), YStr("getSetAvailable").get());
    caps->setObjectForKey(YNumber::numberWithInt(promises).get(), YStr("supportsPromises").get());
    caps->setObjectForKey(YNumber::numberWithUnsignedInt(1000000).get(), YStr("maxSize").get());
    return caps;
}

// "auto-sync available, enabled, user send, user request, promises" as 0 and 1.
std::string HVRemoteConnectionHVPClipboardExchangeFlags(HVPSettings* entry)
{
    std::string flags;
    for (const char* key : {"clipboard.isAutoSyncAvailable", "clipboard.isAutoSyncEnabled", "clipboard.canUserSend",
                            "clipboard.canUserRequest", "clipboard.canSendPromises"})
        flags += entry->boolForKey(YStr(key).get()) ? "1" : "0";
    return flags;
}

void HVRemoteConnectionHVPClipboardExchangeSetAutoSync(HVPSettings* entry, bool on)
{
    entry->setValueForKey(YNumber::numberWithBool(on).get(), YStr("clipboard.isAutoSyncEnabled").get());
}

} // namespace

// With auto-sync the user's own actions are off; without, they are what the agent offers; the
// policy against auto-sync keeps it off whatever the agent offers, and the client is told so.
TEST(HVRemoteConnectionHVPClipboardExchange, TheEntrysFlagsFollowTheAgentAndThePolicy)
{
    const struct {
        int autoSync, getSet, promises;
        bool policyAllows;
        const char* expected;
    } cases[] = {{1, 1, 0, true, "11000"}, {0, 1, 1, true, "00111"}, {1, 1, 1, false, "00111"},
                 {0, 0, 0, true, "00000"}, {1, 0, 1, false, "00001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        HVRemoteConnectionHVPClipboardExchange exchange(nullptr);
        HVPClipboardClient* client = exchange.makeClient();
        YSmartPtr<HVPSettings> entry = YMake<HVPSettings>();
        exchange.takeServerCaps(HVRemoteConnectionHVPClipboardExchangeCaps(c.autoSync, c.getSet, c.promises).get(), c.policyAllows,
                                entry.get());
        EXPECT_EQ(HVRemoteConnectionHVPClipboardExchangeFlags(entry.get()), c.expected);
        EXPECT_EQ(client->isAutoSyncAvailable(), c.policyAllows);
    }
}

// Turning auto-sync off gives the user the actions the agent offered, on takes them away; the
// same value again is no change.
TEST(HVRemoteConnectionHVPClipboardExchange, TheUsersAutoSyncChoiceSetsTheUsersOwnActions)
{
    const struct {
        int getSet;
        bool from, to;
        bool changed;
        const char* expected;
    } cases[] = {{1, true, false, true, "00110"}, {0, true, false, true, "00000"}, {1, false, true, true, "01000"},
                 {1, true, true, false, "01000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "getSet " << c.getSet << ", " << c.from << " -> " << c.to);
        HVRemoteConnectionHVPClipboardExchange exchange(nullptr);
        HVPClipboardClient* client = exchange.makeClient();
        YSmartPtr<HVPSettings> current = YMake<HVPSettings>();
        exchange.takeServerCaps(HVRemoteConnectionHVPClipboardExchangeCaps(0, c.getSet, 0).get(), true, current.get());
        HVRemoteConnectionHVPClipboardExchangeSetAutoSync(current.get(), c.from);
        current->setBool(false, YStr("clipboard.canUserSend").get());
        current->setBool(false, YStr("clipboard.canUserRequest").get());
        YSmartPtr<HVPSettings> changed = YMake<HVPSettings>();
        HVRemoteConnectionHVPClipboardExchangeSetAutoSync(changed.get(), c.to);
        EXPECT_EQ(exchange.applyAutoSync(current.get(), changed.get()), c.changed);
        EXPECT_EQ(HVRemoteConnectionHVPClipboardExchangeFlags(current.get()), c.expected);
        if (c.changed) EXPECT_EQ(client->isAutoSyncAvailable(), c.to);
    }
}

// A failed channel counts as an answer (the session may go on) and turns every flag but promises
// off; a new connection forgets both the answer and what the agent offered.
TEST(HVRemoteConnectionHVPClipboardExchange, AFailedChannelIsAnAnswerWithEveryFlagOff)
{
    HVRemoteConnectionHVPClipboardExchange exchange(nullptr);
    HVPClipboardClient* client = exchange.makeClient();
    YSmartPtr<HVPSettings> entry = YMake<HVPSettings>();
    exchange.takeServerCaps(HVRemoteConnectionHVPClipboardExchangeCaps(1, 1, 1).get(), true, entry.get());
    ASSERT_EQ(HVRemoteConnectionHVPClipboardExchangeFlags(entry.get()), "11001");
    EXPECT_FALSE(exchange.isReady());
    exchange.didFail(entry.get());
    EXPECT_TRUE(exchange.isReady());
    EXPECT_FALSE(exchange.isActive());
    EXPECT_EQ(HVRemoteConnectionHVPClipboardExchangeFlags(entry.get()), "00001");
    exchange.didFail(nullptr); // a session without an entry

    exchange.reset();
    EXPECT_FALSE(exchange.isReady());
    EXPECT_TRUE(exchange.isClient(static_cast<MHVPClipboardClient*>(client))) << "reset keeps the client until stop";
    HVRemoteConnectionHVPClipboardExchangeSetAutoSync(entry.get(), true);
    YSmartPtr<HVPSettings> changed = YMake<HVPSettings>();
    exchange.applyAutoSync(entry.get(), changed.get());
    EXPECT_EQ(HVRemoteConnectionHVPClipboardExchangeFlags(entry.get()), "00001") << "what the agent offered is forgotten";
}

// Promises and data go only through a started client; before a client, nothing goes; stop
// forgets the client and its start.
TEST(HVRemoteConnectionHVPClipboardExchange, ExchangesNeedTheirClient)
{
    HVRemoteConnectionHVPClipboardExchange exchange(nullptr);
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    EXPECT_EQ(exchange.sendPromises(clipboard.get()), kYResultFail);
    EXPECT_EQ(exchange.sendData(clipboard.get()), kYResultFail);
    EXPECT_EQ(exchange.sendDataRequest(clipboard.get()), kYResultFail);
    EXPECT_FALSE(exchange.isClient(static_cast<MHVPClipboardClient*>(nullptr)));
    exchange.stop(); // nothing to stop

    HVPClipboardClient* client = exchange.makeClient();
    EXPECT_TRUE(exchange.hasClient());
    EXPECT_TRUE(exchange.isClient(static_cast<HVPClientModule*>(client)));
    EXPECT_EQ(exchange.sendData(clipboard.get()), kYResultFail) << "not started";
    exchange.didStart();
    EXPECT_TRUE(exchange.isActive());
    EXPECT_TRUE(exchange.isReady());
    exchange.stop();
    EXPECT_FALSE(exchange.hasClient());
    EXPECT_FALSE(exchange.isActive());
    EXPECT_EQ(exchange.client(), nullptr);
    EXPECT_EQ(exchange.sendPromises(clipboard.get()), kYResultFail);
}
