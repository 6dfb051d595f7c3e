// The server actions of a selection, as one table of entries and their action lists, their
// titles and the observe question.

#include "Client/Desktop/Sources/Shell/HVServerAction.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}
YSmartPtr<HVServerInfoConnection> offerMatching(const char* type, const YString* storedUID)
{
    YSmartPtr<HVServerInfoConnection> offer = YMake<HVServerInfoConnection>(str(type).get(), 5900, 0, 0);
    offer->setLinkedServerUID(storedUID);
    return offer;
}
YSmartPtr<RFBServerSettings> foundComputer(const char* type, const YString* storedUID)
{
    YSmartPtr<RFBServerSettings> found = RFBServerSettings::settingsWithType(str(type), str("mac.local"), str("127.0.0.1"));
    found->setServerUid(str("found-1"));
    found->setScannedServerInfoConnection(offerMatching(type, storedUID));
    return found;
}
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

// "name" plus, in brackets, what the test looks at: the protocol, "menu" and the UID's owner.
std::string summary(const YArray* actions, const std::string& uid, const std::string& other)
{
    std::string out;
    for (uint64_t i = 0; i < actions->count(); ++i) {
        const HVServerAction* action = YCastPtr<HVServerAction>(actions->objectAtIndex(i));
        const YDictionary* p = action->parameters();
        std::string marks;
        if (YSmartPtr<YString> protocol = p->stringForKey(str("protocolName").get()))
            marks += " " + utf8(protocol);
        if (p->boolForKey(str("isMenuOnly").get())) marks += " menu";
        const std::string owner = utf8(p->stringForKey(str("serverUID").get()));
        if (owner == uid) marks += " uid";
        if (owner == other) marks += " found";
        if (p->objectForKey(str("serverUIDs").get())) marks += " uids";
        out += (out.empty() ? "" : ", ") + utf8(action->name()) + (marks.empty() ? "" : "[" + marks.substr(1) + "]");
    }
    return out;
}

class ServerActionTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake_ = HVFakeBackend::install();
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
    }
    void TearDown() override { dispatcher_->terminate(); }

    YSmartPtr<RFBServerSettings> stored(const char* type, const char* name,
                                        const std::function<void(RFBServerSettings*)>& adjust = {})
    {
        YSmartPtr<RFBServerSettings> entry = dispatcher_->createServerSettings(str(type), str(name), str("127.0.0.1:9"));
        if (adjust) adjust(entry);
        dispatcher_->serverList()->saveServer(entry);
        return entry;
    }
    // The cloud's record of a computer with its offers; the agent's flags as given.
    static YSmartPtr<HVServerInfo> machine(const char* uid, std::initializer_list<std::pair<const char*, int64_t>> offers,
                                           bool agentControl, bool agentFiles)
    {
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(str(uid), HVCloudDomain::addressForMachineUID(str(uid)));
        for (const auto& [type, port] : offers) info->addConnection(str(type), port);
        info->setHvpAvailable(agentControl);
        info->setHvpFileTransfer(agentFiles);
        return info;
    }
    YSmartPtr<HVCloudSettings> cloudEntry(const char* uid)
    {
        return dispatcher_->serverList()->cloudServerWithMachineUID(str(uid));
    }
    YSmartPtr<YArray> actionsFor(const YString* uid, uint32_t flags = HVServerAction::kFlagAllServers)
    {
        return HVServerAction::actionsForServers(YMutableArray::arrayWithObject(const_cast<YString*>(uid)).get(), flags,
                                                 dispatcher_.get());
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

} // namespace

TEST_F(ServerActionTest, EachSelectionGetsItsActionList)
{
    YSmartPtr<RFBServerSettings> apple = stored("connectionTypeVNC", "Mac", [](RFBServerSettings* e) {
        YCastPtr<RFBSettings>(e)->setServerType(str("apple").get());
    });
    // The bare loopback address: the session's port is RDP's own, where nothing listens.
    YSmartPtr<RFBServerSettings> rdp =
        stored("connectionTypeRDP", "Win", [](RFBServerSettings* e) { e->setAddress(str("127.0.0.1").get()); });
    YSmartPtr<RFBServerSettings> hvp = stored("connectionTypeHVP", "Agent", [](RFBServerSettings* e) {
        e->setValueForKey(str("windows"), str("hostOS").get());
    });
    YSmartPtr<RFBServerSettings> hvpMac = stored("connectionTypeHVP", "MacAgent", [](RFBServerSettings* e) {
        e->setValueForKey(str("macosx"), str("hostOS").get());
    });
    // A computer the Nearby scanner found at the stored Apple entry's address and port: the list
    // links its offer to that entry, and the scanner's row for it is the found entry.
    HVServerList* list = dispatcher_->serverList();
    auto* nearby = YCastPtr<HVNetScannerLocal>(list->nearbyScanner());
    ASSERT_TRUE(nearby);
    YSmartPtr<HVServerInfo> computer = HVServerInfo::create(str("mac"), apple->address());
    computer->addConnection(str("connectionTypeVNC"), apple->port());
    nearby->foundServers()->addObject(computer);
    list->refreshNearbyMatches();
    YSmartPtr<YArray> rows = nearby->servers();
    ASSERT_EQ(rows->count(), 1u);
    YSmartPtr<HVCommonSettings> found = rows->objectAtIndexAs<HVCommonSettings>(0);
    // An open session for the RDP entry (it fails at once: nothing listens there).
    dispatcher_->connectToServer(rdp, false, false);

    struct Case {
        const char* name;
        YSmartPtr<YString> uid;
        uint32_t flags;
        std::string other;
        std::string actions;
    };
    const Case cases[] = {
        {"stored Apple VNC, no session", apple->serverUid(), HVServerAction::kFlagAllServers, "",
         "control[Screen Sharing uid], curtain[Screen Sharing uid], observe[Screen Sharing uid], edit[uid], _flex, "
         "_separator[menu], edit[menu uid], duplicate[menu uid], remove[menu uid uids]"},
        {"outside the all-servers group", apple->serverUid(), 0, "",
         "control[Screen Sharing uid], curtain[Screen Sharing uid], observe[Screen Sharing uid], edit[uid], _flex, "
         "_separator[menu], edit[menu uid], duplicate[menu uid], removeFromGroup[menu uid uids]"},
        {"stored RDP with an open session", rdp->serverUid(), HVServerAction::kFlagAllServers, "",
         "control[RDP uid], _flex"},
        {"HVP on Windows", hvp->serverUid(), HVServerAction::kFlagAllServers, "",
         "control[VESK uid], observe[VESK uid], fileTransfer[uid], edit[uid], _flex, _separator[menu], "
         "edit[menu uid], duplicate[menu uid], remove[menu uid uids]"},
        {"HVP on a Mac", hvpMac->serverUid(), HVServerAction::kFlagAllServers, "",
         "control[VESK uid], curtain[VESK uid], observe[VESK uid], fileTransfer[uid], edit[uid], _flex, "
         "_separator[menu], edit[menu uid], duplicate[menu uid], remove[menu uid uids]"},
        {"found computer matching the Apple entry", found->serverUid(), HVServerAction::kFlagAllServers,
         utf8(apple->serverUid()),
         "control[Screen Sharing found], curtain[Screen Sharing found], observe[Screen Sharing found], _flex, "
         "_separator[menu], makeNewConnection[menu uid]"},
        {"a UID no entry has", str("nobody"), HVServerAction::kFlagAllServers, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(actionsFor(c.uid, c.flags), utf8(c.uid), c.other), c.actions);
    }

    YSmartPtr<YMutableArray> two = YMutableArray::arrayWithObject(apple->serverUid().get());
    two->addObject(str("nobody").get());
    EXPECT_EQ(summary(HVServerAction::actionsForServers(two, 0, dispatcher_), "", ""),
              "multiView[uids], removeFromGroup[menu uids]");
    EXPECT_EQ(HVServerAction::actionsForServers(YMutableArray::array(), 1, dispatcher_)->count(), 0u);
    EXPECT_EQ(HVServerAction::actionsForServers(nullptr, 1, dispatcher_)->count(), 0u);
}

TEST_F(ServerActionTest, TitlesNameTheProtocolOfTheirEntry)
{
    YSmartPtr<RFBServerSettings> hvp = stored("connectionTypeHVP", "Agent");
    YSmartPtr<YArray> actions = actionsFor(hvp->serverUid());
    std::vector<std::string> titles;
    for (uint64_t i = 0; i < actions->count(); ++i)
        titles.push_back(utf8(HVServerAction::localizedTitle(YCastPtr<HVServerAction>(actions->objectAtIndex(i)))));
    EXPECT_EQ(titles[0], "Control (VESK)");
    EXPECT_EQ(titles[1], "Observe (VESK)");
    EXPECT_EQ(titles[2], "File Transfer");
    YSmartPtr<HVServerAction> flex = YMake<HVServerAction>(str("_flex").get(), nullptr);
    EXPECT_EQ(utf8(HVServerAction::localizedTitle(flex)), "_flex");
    EXPECT_EQ(utf8(flex->description()), "\n<HVServerAction: _flex>");
    EXPECT_EQ(utf8(HVServerAction::localizedTitle(YMake<HVServerAction>(str("curtain").get(), nullptr))), "Curtain");
}

TEST_F(ServerActionTest, OnlyVNCAndHVPEntriesCanBeObserved)
{
    HVServerList* list = dispatcher_->serverList();
    YSmartPtr<RFBServerSettings> apple = stored("connectionTypeVNC", "Mac");
    EXPECT_TRUE(HVServerAction::supportsObserve(apple, list));
    EXPECT_TRUE(HVServerAction::supportsObserve(stored("connectionTypeHVP", "Agent"), list));
    EXPECT_FALSE(HVServerAction::supportsObserve(stored("connectionTypeRDP", "Win"), list));
    EXPECT_FALSE(HVServerAction::supportsObserve(nullptr, list));
    // A found RDP offer that matches a stored VNC entry is observed through that entry.
    YSmartPtr<RFBServerSettings> found = foundComputer("connectionTypeRDP", apple->serverUid());
    EXPECT_TRUE(HVServerAction::supportsObserve(found, list));
}

// A cloud computer offers the agent's own protocol (when its record says the agent takes remote
// control), then VNC, then RDP, each on its subsetting; then chat (unless the policy forbids the
// cloud), file transfer through the agent, the hub's pages, and edit and removal of the computer.
TEST_F(ServerActionTest, ACloudComputerOffersEachWayInThenTheCloudsActions)
{
    YSmartPtr<YMutableArray> machines = YMutableArray::array();
    machines->addObject(machine("M1", {{"connectionTypeRDP", 3389}, {"connectionTypeVNC", 5900},
                                       {"connectionTypeHVP", 0}}, true, true).get());
    machines->addObject(machine("M2", {{"connectionTypeHVP", 0}, {"connectionTypeVNC", 5901}}, false, true).get());
    machines->addObject(machine("M3", {{"connectionTypeSSH", 22}}, false, false).get());
    dispatcher_->serverList()->cloudMachinesReceived(true, machines);
    YSmartPtr<HVCloudSettings> full = cloudEntry("M1");
    ASSERT_TRUE(full);
    // The Mac's agent can curtain; the VNC server is Apple's.
    for (YSmartPtr<RFBServerSettings> subsetting : YForEach<RFBServerSettings>(full->subsettings())) {
        if (YCastPtr<HVPSettings>(subsetting.get())) subsetting->setValueForKey(str("macosx"), str("hostOS").get());
        if (auto* vnc = YCastPtr<RFBSettings>(subsetting.get())) vnc->setServerType(str("apple").get());
    }
    const std::string m1 = utf8(full->serverUid());
    const std::string m2 = utf8(cloudEntry("M2")->serverUid());
    const std::string m3 = utf8(cloudEntry("M3")->serverUid());
    // "uid" marks the cloud entry's own UID; subsettings are named by their UIDs.
    const std::string hvp1 = "M1 VESK", vnc1 = "M1 VNC", rdp1 = "M1 RDP", vnc2 = "M2 VNC 5901";
    const std::string tail = "chat, fileTransfer[" + hvp1 + "], hubReports, hubActions, hubLaunchApps, edit, _flex, "
                             "_separator[menu], edit[menu], removeFromCloud[menu]";
    struct Case {
        const char* name;
        std::string machine;
        std::string uid;
        uint32_t flags;
        bool cloudAllowed;
        std::string actions;
    };
    const Case cases[] = {
        {"agent, VNC and RDP", "M1", m1, HVServerAction::kFlagAllServers, true,
         "control[" + hvp1 + "], curtain[" + hvp1 + "], observe[" + hvp1 + "], control[Screen Sharing " + vnc1 +
             "], curtain[Screen Sharing " + vnc1 + "], observe[Screen Sharing " + vnc1 + "], control[RDP " + rdp1 +
             "], " + tail},
        {"an agent without remote control", "M2", m2, 0, true,
         "control[VNC " + vnc2 + "], observe[VNC " + vnc2 + "], chat, fileTransfer[M2 VESK], hubReports, hubActions, "
         "hubLaunchApps, edit, _flex, _separator[menu], edit[menu], removeFromGroup[menu]"},
        {"the cloud forbidden", "M3", m3, HVServerAction::kFlagAllServers, false,
         "hubReports, hubActions, hubLaunchApps, edit, _flex, _separator[menu], edit[menu], removeFromCloud[menu]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        halvane::test::shell::SwitchablePolicy::now.cloudAllowed = c.cloudAllowed;
        YSmartPtr<YArray> actions = actionsFor(str(c.uid.c_str()), c.flags);
        std::string out;
        for (uint64_t i = 0; i < actions->count(); ++i) {
            const HVServerAction* action = YCastPtr<HVServerAction>(actions->objectAtIndex(i));
            const YDictionary* p = action->parameters();
            std::string marks;
            if (YSmartPtr<YString> protocol = p->stringForKey(str("protocolName").get())) marks += " " + utf8(protocol);
            if (p->boolForKey(str("isMenuOnly").get())) marks += " menu";
            if (YSmartPtr<YString> owner = p->stringForKey(str("serverUID").get())) marks += " " + utf8(owner);
            out += (out.empty() ? "" : ", ") + utf8(action->name()) + (marks.empty() ? "" : "[" + marks.substr(1) + "]");
            // The cloud's own actions name the machine; removal names the cloud entry.
            YSmartPtr<YString> machineUID = p->stringForKey(str("machineUID").get());
            const std::string name = utf8(action->name());
            if (name == "chat" || name.rfind("hub", 0) == 0 || name == "edit")
                EXPECT_EQ(utf8(machineUID), c.machine) << name;
            if (YSmartPtr<YArray> removed = p->objectForKeyAs<YArray>(str("serverUIDs").get()))
                EXPECT_EQ(utf8(removed->objectAtIndexAs<YString>(0)), c.uid);
        }
        EXPECT_EQ(out, c.actions);
    }
    halvane::test::shell::SwitchablePolicy::now.cloudAllowed = true;

    // Observable through a VNC or HVP subsetting, not through RDP alone.
    machines->addObject(machine("M4", {{"connectionTypeRDP", 3389}}, true, true).get());
    dispatcher_->serverList()->cloudMachinesReceived(true, machines);
    HVServerList* list = dispatcher_->serverList();
    EXPECT_TRUE(HVServerAction::supportsObserve(cloudEntry("M1"), list));
    EXPECT_TRUE(HVServerAction::supportsObserve(cloudEntry("M2"), list));
    EXPECT_FALSE(HVServerAction::supportsObserve(cloudEntry("M3"), list));
    EXPECT_FALSE(HVServerAction::supportsObserve(cloudEntry("M4"), list));
}
