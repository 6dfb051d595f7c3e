// The server connection's live settings: each row writes its key on a copy of the session's
// settings and applies the copy; a row meant for another kind of entry does nothing and logs
// nothing; a toggle reads the copy's value first.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/SessionFeaturesTestSupport.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::shell;

namespace {

YSmartPtr<RFBServerSettings> liveEntry(const char* type)
{
    return RFBServerSettings::settingsWithType(YStr(type).get(), YStr("Office").get(), YStr("127.0.0.1").get());
}

// Whether a line of the server connection begins with "setting ".
bool loggedASetting(const LogCapture& log)
{
    for (const LogRecord& record : log.records())
        if (record.tag == "ServerConnection" && record.message.rfind("setting ", 0) == 0) return true;
    return false;
}

std::string valueText(const RFBServerSettings* settings, const char* key)
{
    YSmartPtr<YObject> value = settings->valueForKey(YStr(key).get());
    YSmartPtr<YString> text = value ? value->description() : nullptr;
    return text ? text->UTF8String() : "<none>";
}

struct LiveRow {
    const char* entryType; // the kind of entry the row is meant for
    std::function<void(HVServerConnection*)> change;
    const char* log;
    const char* key;
    const char* value;
};

using ServerConnectionLiveSettingsTest = FeaturesConnectionTest;

} // namespace

// Every row on the entry kind it is meant for: its log line, its key on the session's settings
// and one application. The same change on an entry of another kind does nothing at all.
TEST_F(ServerConnectionLiveSettingsTest, EachRowWritesItsKeyAndAppliesTheCopy)
{
    const char* vnc = "connectionTypeVNC";
    const char* rdp = "connectionTypeRDP";
    const char* hvp = "connectionTypeHVP";
    const std::vector<LiveRow> rows = {
        {vnc, [](HVServerConnection* c) { c->setServerOS(YStr("macosx").get()); }, "setting Server OS to macosx.", "hostOS", "macosx"},
        {vnc, [](HVServerConnection* c) { c->setBPP(8); }, "setting BPP to 8.", "generic.preferredBpp", "8"},
        {vnc, [](HVServerConnection* c) { c->toggleAppleServerScaling(); }, "setting Apple Server Scaling to ",
         "apple.serverScalingEnabled", nullptr},
        {vnc, [](HVServerConnection* c) { c->setAppleQuality(YStr("high").get()); }, "setting Apple Quality to high.",
         "apple.qualityLevel", "high"},
        {rdp, [](HVServerConnection* c) { c->setRDPScale(YStr("scale150").get()); }, "setting RDP scale to scale150.",
         "rdp.desktopScaleProfile", "scale150"},
        {hvp, [](HVServerConnection* c) { c->setDisplayMode(3, 77); }, "setting Display Mode: 3: 77.", "hvp.display3ModeID",
         "77"},
        {hvp, [](HVServerConnection* c) { c->toggleSound(); }, nullptr, "hvp.enableSound", nullptr},
    };
    for (const LiveRow& row : rows) {
        SCOPED_TRACE(row.key);
        YSmartPtr<RFBServerSettings> live = liveEntry(row.entryType);
        const std::string before = valueText(live.get(), row.key);
        FeaturesSession* session = connect(live.get());
        ASSERT_TRUE(session);
        LogCapture log;
        row.change(connection_.get());
        EXPECT_EQ(session->calls, std::vector<std::string>{"apply"});
        if (row.log) EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, row.log));
        if (row.value)
            EXPECT_EQ(valueText(session->live.get(), row.key), row.value);
        else
            EXPECT_NE(valueText(session->live.get(), row.key), before);

        // On an entry of another kind: nothing applied, nothing logged.
        session = connect(liveEntry(row.entryType == vnc ? rdp : vnc).get());
        ASSERT_TRUE(session);
        LogCapture quiet;
        row.change(connection_.get());
        EXPECT_TRUE(session->calls.empty());
        EXPECT_FALSE(loggedASetting(quiet));
    }
}

// The rows any kind of entry takes.
TEST_F(ServerConnectionLiveSettingsTest, TheRowsOfEveryKindApplyOnAnyEntry)
{
    FeaturesSession* session = connect(liveEntry("connectionTypeRDP").get());
    ASSERT_TRUE(session);
    LogCapture log;
    connection_->setDisplay(2);
    connection_->setVESKQuality(YStr("best").get());
    EXPECT_EQ(valueText(session->live.get(), "displayId"), "2");
    EXPECT_EQ(valueText(session->live.get(), "hvp.qualityLevel"), "best");
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting display to 2."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting VESK Quality to best."));
    EXPECT_EQ(session->calls.size(), 2u);
}

// Toggling the hidden local cursor twice restores the entry's value and applies twice; the
// shown cursor likewise, each logging its new value.
TEST_F(ServerConnectionLiveSettingsTest, TogglingACursorSettingTwiceRestoresIt)
{
    YSmartPtr<RFBServerSettings> live = liveEntry("connectionTypeVNC");
    const bool hidden = live->hideLocalCursor();
    FeaturesSession* session = connect(live.get());
    ASSERT_TRUE(session);
    LogCapture log;
    connection_->toggleHideLocalCursor();
    EXPECT_EQ(session->settingsCopy()->hideLocalCursor(), !hidden);
    connection_->toggleHideLocalCursor();
    EXPECT_EQ(session->settingsCopy()->hideLocalCursor(), hidden);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"apply", "apply"}));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting hideLocalCursor to 0."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting hideLocalCursor to 1."));

    const bool shown = session->settingsCopy()->alwaysShowCursor();
    connection_->toggleAlwaysShowCursor();
    EXPECT_EQ(session->settingsCopy()->alwaysShowCursor(), !shown);
}

// Without a session nothing happens.
TEST_F(ServerConnectionLiveSettingsTest, WithoutASessionNothingHappens)
{
    FeaturesSession* session = connect(liveEntry("connectionTypeVNC").get());
    ASSERT_TRUE(session);
    YSmartPtr<FeaturesSession> kept(session);
    connection_->drop();
    LogCapture log;
    connection_->setBPP(8);
    connection_->toggleHideLocalCursor();
    EXPECT_TRUE(session->calls.empty());
    EXPECT_FALSE(loggedASetting(log));
}
