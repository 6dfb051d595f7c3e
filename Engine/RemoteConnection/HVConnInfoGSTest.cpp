#include "Engine/Connectors/ConnInfoTestSupport.h"
#include "Engine/RemoteConnection/HVConnInfoGS.h"
#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

namespace {

using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;
using halvane::test::conninfo::SignedInCloud;
using halvane::test::gs::Recorded;

constexpr const char* kConnInfoTestTag = "HVConnInfoGS";

YSmartPtr<RFBServerSettings> connInfoEntry(const char* type, const char* address, int32_t port)
{
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(YStr(type), YStr("Studio"), YStr(address));
    entry->setPort(port);
    return entry;
}

// The started report made on another thread, as the sessions make it.
void startFromSessionThread(HVConnInfoGS* reporter, RFBServerSettings* entry, uint32_t flags, YDictionary* info)
{
    std::thread session([&] { reporter->connectionStarted(entry, flags, info); });
    session.join();
}

// Runs the main thread until the reporter has no request on its way.
bool answered(HVConnInfoGS* reporter)
{
    return pumpUntil([&] { return reporter->pendingCount() == 0; }, halvane::test::gs::kBound);
}

std::optional<int64_t> connInfoBodyNumber(const Recorded& request, const char* key)
{
    YSmartPtr<YDictionary> body = request.body();
    YSmartPtr<YNumber> number = body ? YCastPtr<YNumber>(body->objectForKey(YStr(key)).get()) : nullptr;
    if (!number) return std::nullopt;
    return number->longLongValue();
}

class HVConnInfoGSTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_PKI();
        cloud_ = std::make_unique<SignedInCloud>(signedIn());
        ASSERT_EQ(cloud_->failure(), "");
        reporter_ = YMake<HVConnInfoGS>();
    }
    void TearDown() override
    {
        if (reporter_) answered(reporter_.get());
        reporter_ = nullptr;
        cloud_ = nullptr;
    }
    virtual bool signedIn() const { return true; }

    std::unique_ptr<SignedInCloud> cloud_;
    YSmartPtr<HVConnInfoGS> reporter_;
};

TEST_F(HVConnInfoGSTest, StartedFinishedAndReconnectCarryTheTokens)
{
    LogCapture log;
    YSmartPtr<RFBServerSettings> entry = connInfoEntry("connectionTypeVNC", "studio.example.test", 5901);
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YStr("tcp").get(), YStr("mode"));
    startFromSessionThread(reporter_.get(), entry.get(), kHVInitFlagClipboard, info.get());
    std::vector<Recorded> started = cloud_->reports("connection_started", 1);
    ASSERT_EQ(started.size(), 1u);
    const Recorded& first = started[0];
    const std::string token = first.bodyText("token");
    EXPECT_TRUE(YGUID::guidWithString(YStr(token.c_str()))) << token;
    EXPECT_EQ(first.bodyText("type"), "vnc");
    EXPECT_EQ(first.bodyText("target_addr"), "studio.example.test");
    EXPECT_FALSE(first.bodyHas("target_machine_uid"));
    EXPECT_EQ(connInfoBodyNumber(first, "target_port"), 5901);
    ASSERT_TRUE(first.body()->dictionaryForKey(YStr("info")));
    EXPECT_EQ(halvane::test::gs::utf8(first.body()->dictionaryForKey(YStr("info"))->stringForKey(YStr("mode"))), "tcp");
    EXPECT_FALSE(first.bodyHas("reconnect_token"));
    ASSERT_TRUE(answered(reporter_.get()));
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "sending connection_started (initial)"));
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "connection_started finished"));

    reporter_->connectionFinished();
    std::vector<Recorded> finished = cloud_->reports("connection_finished", 1);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].bodyText("token"), token);
    EXPECT_EQ(finished[0].body()->count(), 1u);
    ASSERT_TRUE(answered(reporter_.get()));
    EXPECT_FALSE(reporter_->token());

    startFromSessionThread(reporter_.get(), entry.get(), 0, nullptr);
    started = cloud_->reports("connection_started", 2);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].bodyText("reconnect_token"), token);
    EXPECT_NE(started[1].bodyText("token"), token);
    EXPECT_FALSE(started[1].bodyHas("info"));
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "sending connection_started (reconnect)"));
}

TEST_F(HVConnInfoGSTest, OngoingReportsAtMostOnceAMinuteWithTheStartedBody)
{
    FakeClock clock;
    LogCapture log;
    YSmartPtr<RFBServerSettings> entry = connInfoEntry("connectionTypeRDP", "desk.example.test", 3389);
    reporter_->connectionStarted(entry.get(), 0, nullptr);
    ASSERT_EQ(cloud_->reports("connection_started", 1).size(), 1u);
    ASSERT_TRUE(answered(reporter_.get()));

    for (double step : {30.0, 30.0}) {
        clock.advanceSeconds(step);
        reporter_->connectionOngoing();
        pumpPending();
        EXPECT_EQ(reporter_->pendingCount(), 0u);
    }
    EXPECT_FALSE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "sending connection_ongoing"));
    clock.advanceSeconds(1);
    reporter_->connectionOngoing();
    reporter_->connectionOngoing();
    std::vector<Recorded> ongoing = cloud_->reports("connection_ongoing", 1);
    ASSERT_TRUE(answered(reporter_.get()));
    ongoing = cloud_->reports("connection_ongoing");
    ASSERT_EQ(ongoing.size(), 1u);
    std::vector<Recorded> started = cloud_->reports("connection_started");
    EXPECT_TRUE(ongoing[0].body()->isEqual(started[0].body().get()));
    EXPECT_EQ(ongoing[0].bodyText("type"), "rdp");
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "finished"));
}

TEST(HVConnInfoGS, EntriesNameTheirTargetAndType)
{
    struct Case {
        const char* type;
        uint32_t flags;
        bool cloud;
        const char* wantedType; // null: no "type" key
    };
    const Case cases[] = {
        {"connectionTypeVNC", 0, false, "vnc"},
        {"connectionTypeRDP", 0, false, "rdp"},
        {"connectionTypeHVP", 0, true, "hvp"},
        {"connectionTypeHVP", kHVInitFlagFileTransferOnly, false, "hvp_ft"},
        {"connectionTypeSSH", 0, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " flags " + std::to_string(c.flags));
        YSmartPtr<RFBServerSettings> entry =
            c.cloud ? RFBServerSettings::cloudSettingsWithType(YStr(c.type), YStr("Cloud"), YStr("MACHINE-7"))
                    : connInfoEntry(c.type, "host.example.test", 5999);
        YSmartPtr<YMutableDictionary> body = HVConnInfoGS::startedBody(entry.get(), c.flags, nullptr);
        YSmartPtr<YString> type = body->stringForKey(YStr("type"));
        EXPECT_EQ(halvane::test::gs::utf8(type.get()), c.wantedType ? c.wantedType : "");
        EXPECT_EQ(type != nullptr, c.wantedType != nullptr);
        EXPECT_EQ(halvane::test::gs::utf8(body->stringForKey(YStr("target_machine_uid")).get()), c.cloud ? "MACHINE-7" : "");
        EXPECT_EQ(halvane::test::gs::utf8(body->stringForKey(YStr("target_addr")).get()), c.cloud ? "" : "host.example.test");
        EXPECT_TRUE(body->objectForKey(YStr("target_port")));
    }
}

TEST_F(HVConnInfoGSTest, FailedReportIsLoggedAndForgotten)
{
    cloud_->service().script(R"({"faults": {"connection_started": ["http500"]}})");
    LogCapture log;
    const int32_t references = reporter_->retainCount();
    reporter_->connectionStarted(connInfoEntry("connectionTypeVNC", "studio.example.test", 5900).get(), 0, nullptr);
    ASSERT_EQ(cloud_->reports("connection_started", 1).size(), 1u);
    ASSERT_TRUE(answered(reporter_.get()));
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelWarn, "failed"));
    EXPECT_FALSE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "connection_started finished"));
    EXPECT_EQ(reporter_->retainCount(), references);
    EXPECT_FALSE(reporter_->reconnectToken());
}

TEST_F(HVConnInfoGSTest, NothingIsSentWithoutAStartedReportOrWithForeignSettings)
{
    LogCapture log;
    reporter_->connectionFinished();
    reporter_->connectionOngoing();
    reporter_->connectionStarted(YStr("not an entry").get(), 0, nullptr);
    reporter_->connectionStarted(nullptr, 0, nullptr);
    pumpPending();
    EXPECT_EQ(reporter_->pendingCount(), 0u);
    EXPECT_FALSE(reporter_->token());
    EXPECT_FALSE(log.contains(kConnInfoTestTag, kYLogLevelInfo, "sending"));
    EXPECT_TRUE(log.contains(kConnInfoTestTag, kYLogLevelWarn, "no server settings"));
    EXPECT_TRUE(cloud_->reports("connection_finished").empty());
    EXPECT_TRUE(cloud_->reports("connection_started").empty());
}

class HVConnInfoGSSignedOutTest : public HVConnInfoGSTest {
protected:
    bool signedIn() const override { return false; }
};

TEST_F(HVConnInfoGSSignedOutTest, NothingIsSentWhileNobodyIsSignedIn)
{
    FakeClock clock;
    reporter_->connectionStarted(connInfoEntry("connectionTypeVNC", "studio.example.test", 5900).get(), 0, nullptr);
    pumpPending();
    clock.advanceSeconds(61);
    reporter_->connectionOngoing();
    reporter_->connectionFinished();
    pumpPending();
    EXPECT_EQ(reporter_->pendingCount(), 0u);
    EXPECT_FALSE(reporter_->token());
    for (const char* name : {"connection_started", "connection_ongoing", "connection_finished"})
        EXPECT_TRUE(cloud_->reports(name).empty()) << name;
}

} // namespace
