// The server connection's clipboard synchronisation against a session that writes its calls
// down, over the in-memory general pasteboard that the platform helper's bridge polls: what the
// server sends is written locally and not sent back, local copies go out by the entry's settings
// (as promises when the server takes them), the server's requests are answered from the
// pasteboard, the hand actions and the autosync switch, and the notices of each event.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/SessionFeaturesTestSupport.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/Clipboard/HVPasteboardManagerMemory.h"
#include "Engine/Clipboard/HVPasteboardMemoryContents.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::shell;

namespace {

using Contents = HVPasteboardMemoryContents;

// Counts the bridge's change notices.
class PasteboardNotices : public YObject {
public:
    void noticed(YNotification*) { ++count; }
    int count = 0;
};

YSmartPtr<HVClipboard> textClipboard(const char* text)
{
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setText(YStr(text).get());
    return clipboard;
}

YSmartPtr<HVClipboard> wantedTypes(std::initializer_list<const char*> types)
{
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    for (const char* type : types) clipboard->setDataForType(type, nullptr);
    return clipboard;
}

// The captured records, a line each, for a failure's message.
std::string logText(const LogCapture& log)
{
    std::string text;
    for (const LogRecord& record : log.records()) text += "[" + record.tag + "] " + record.message + "\n";
    return text;
}

class ServerConnectionClipboardTest : public FeaturesConnectionTest {
protected:
    void SetUp() override
    {
        FeaturesConnectionTest::SetUp();
        auto* memory = YCastPtr<HVPasteboardManagerMemory>(HVPasteboardManager::sharedManager().get());
        ASSERT_TRUE(memory);
        general_ = memory->contentsForName(HVPasteboardManager::kGeneralPasteboardName);
        notices_ = YMake<PasteboardNotices>();
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(notices_.get(), &PasteboardNotices::noticed),
            YStr(HVPasteboardHelper::kLocalPasteboardModifiedNotification).get(), nullptr);
        // The bridge runs from here on; a change it has not seen yet is seen before the test.
        ASSERT_TRUE(HVPlatformHelper::instance());
        ASSERT_TRUE(localCopy("before the test"));
    }
    void TearDown() override
    {
        YNotificationCenter::defaultCenter()->removeObserver(notices_.get(), nullptr, nullptr);
        FeaturesConnectionTest::TearDown();
    }
    // A session whose own settings synchronise as asked, with a viewer attached.
    FeaturesSession* connect(bool available, bool enabled, bool promises)
    {
        YSmartPtr<RFBServerSettings> live = remote_connection_test::vncEntry("127.0.0.1");
        live->setClipboardAutoSyncAvailable(available);
        live->setClipboardAutoSyncEnabled(enabled);
        live->setClipboardCanSendPromises(promises);
        return FeaturesConnectionTest::connect(live.get());
    }
    // Another application copies these items; true once the bridge told of it.
    bool localCopy(std::vector<Contents::Item> items)
    {
        const int seen = notices_->count;
        general_->setItemsFromOtherApplication(std::move(items));
        return pumpUntil([&] { return notices_->count > seen; }, 60.0);
    }
    // Another application copies the text.
    bool localCopy(const char* text)
    {
        return localCopy({{1, {{YStr("public.utf8-plain-text"), YData::dataWithBytes(text, strlen(text)), 0}}}});
    }
    // What the general pasteboard's first item holds as UTF-8 text.
    std::string pasteboardText() const
    {
        for (const Contents::Flavor& flavor : general_->items().empty() ? std::vector<Contents::Flavor>{} : general_->items()[0].flavors)
            if (flavor.data && std::string(flavor.type->UTF8String()) == "public.utf8-plain-text")
                return std::string(static_cast<const char*>(flavor.data->bytes()), flavor.data->length());
        return "<none>";
    }

    YSmartPtr<Contents> general_;
    YSmartPtr<PasteboardNotices> notices_;
};

} // namespace

// The server's clipboard is written locally; the change that writing makes is not sent back,
// the next local copy is, in full when the server takes no promises.
TEST_F(ServerConnectionClipboardTest, AReceivedClipboardIsNotSentBackButTheNextCopyIs)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    LogCapture log;
    session->raiseReceiving();
    session->raiseReceived(textClipboard("from the server").get());
    ASSERT_TRUE(pumpUntil([&] { return log.contains("ServerConnection", kYLogLevelDebug, "skipping."); }, 60.0));
    EXPECT_EQ(pasteboardText(), "from the server");
    EXPECT_FALSE(connection_->clipboardJustReceived());
    EXPECT_TRUE(session->calls.empty());
    EXPECT_EQ(viewer_->notices, (std::vector<std::string>{"receiving", "received"}));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "CALLBACK: S->C: clipboard data received."));

    ASSERT_TRUE(localCopy("second copy"));
    ASSERT_EQ(session->calls.size(), 1u);
    EXPECT_EQ(session->calls[0].substr(0, 5), "data ");
    EXPECT_NE(session->calls[0].find("second copy"), std::string::npos) << session->calls[0];
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "server doesn't support promises, retrieving entire clipboard."));
    session->raiseDataSent(0);
    session->raiseDataSent(-1);
    ASSERT_TRUE(pumpUntil([&] { return viewer_->notices.size() == 4; }, 60.0));
    EXPECT_EQ(viewer_->notices[2], "sent");
    EXPECT_EQ(viewer_->notices[3], "send error");
}

// A server that takes promises hears the types alone.
TEST_F(ServerConnectionClipboardTest, AServerThatTakesPromisesGetsTheTypesOnly)
{
    FeaturesSession* session = connect(true, true, true);
    ASSERT_TRUE(session);
    LogCapture log;
    ASSERT_TRUE(localCopy("promised"));
    ASSERT_EQ(session->calls.size(), 1u);
    EXPECT_EQ(session->calls[0].substr(0, 9), "promises ");
    EXPECT_NE(session->calls[0].find("public.utf8-plain-text"), std::string::npos);
    ASSERT_EQ(session->sent.size(), 0u);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "server supports promises, retrieving promises."));
}

// In observe mode a local change neither sends nor clears the mark of a received clipboard;
// back in control, that pending change is skipped once.
TEST_F(ServerConnectionClipboardTest, ObservingNeitherSendsNorClearsTheMark)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    connection_->setObserveMode(true);
    session->raiseReceived(textClipboard("while observing").get());
    ASSERT_TRUE(pumpUntil([&] { return !viewer_->notices.empty(); }, 60.0));
    ASSERT_TRUE(localCopy("local while observing"));
    EXPECT_TRUE(connection_->clipboardJustReceived());
    EXPECT_TRUE(session->calls.empty());

    connection_->setObserveMode(false);
    LogCapture log;
    ASSERT_TRUE(localCopy("skipped"));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "skipping."));
    EXPECT_TRUE(session->calls.empty());
    ASSERT_TRUE(localCopy("sent"));
    EXPECT_EQ(session->calls.size(), 1u);
}

// Autosync available but off: nothing goes out by itself; the send action still sends, and the
// get action asks for everything. Each shows its notice; failures show the error ones.
TEST_F(ServerConnectionClipboardTest, WithAutosyncOffOnlyTheHandActionsSend)
{
    FeaturesSession* session = connect(true, false, false);
    ASSERT_TRUE(session);
    ASSERT_TRUE(localCopy("not sent"));
    EXPECT_TRUE(session->calls.empty());

    LogCapture log;
    connection_->sendClipboard();
    ASSERT_EQ(session->calls.size(), 1u);
    EXPECT_NE(session->calls[0].find("not sent"), std::string::npos);
    connection_->getClipboard();
    EXPECT_EQ(session->calls.back(), "request all");
    EXPECT_EQ(viewer_->notices, (std::vector<std::string>{"sending", "requested"}));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "sending clipboard."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "getting clipboard."));

    session->sendResult = -1;
    session->requestResult = -1;
    connection_->sendClipboard();
    connection_->getClipboard();
    session->makesClipboards = false;
    connection_->sendClipboard();
    EXPECT_EQ(viewer_->notices,
              (std::vector<std::string>{"sending", "requested", "send error", "receive error", "send error"}));
}

// The server's requests: the first listed type the pasteboard holds answers; none held answers an
// empty clipboard; an empty list the whole pasteboard.
TEST_F(ServerConnectionClipboardTest, AServerRequestIsAnsweredWithTheFirstTypeHeld)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    const std::string html = "<b>bold</b>";
    // The copy itself goes to the server whole first (it takes no promises): the requests' answers follow it.
    ASSERT_TRUE(localCopy({{1,
                            {{YStr("public.utf8-plain-text"), YData::dataWithBytes("plain", 5), 0},
                             {YStr("public.html"), YData::dataWithBytes(html.data(), html.size()), 0}}}}));
    ASSERT_EQ(session->sent.size(), 1u);
    LogCapture log;
    session->raiseDataRequested(wantedTypes({"public.rtf", "public.png", "public.html"}).get());
    ASSERT_TRUE(pumpUntil([&] { return session->sent.size() == 2; }, 60.0)) << logText(log);
    EXPECT_EQ(typesOf(session->sent[1].get()), "public.html");
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "CALLBACK: C->S: clipboard data requested."));

    session->raiseDataRequested(wantedTypes({"public.rtf", "public.tiff"}).get());
    ASSERT_TRUE(pumpUntil([&] { return session->sent.size() == 3; }, 60.0)) << logText(log);
    EXPECT_TRUE(session->sent[2]->isEmpty());
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "clipboard data fetch failed, returning empty clipboard."));

    session->raiseDataRequested(YMake<HVClipboard>().get());
    ASSERT_TRUE(pumpUntil([&] { return session->sent.size() == 4; }, 60.0));
    const std::string all = typesOf(session->sent[3].get());
    EXPECT_NE(all.find("public.utf8-plain-text"), std::string::npos) << all;
    EXPECT_NE(all.find("public.html"), std::string::npos) << all;
}

// Promises before the first complete framebuffer are not asked for; later ones are, with their
// own list.
TEST_F(ServerConnectionClipboardTest, PromisesBeforeTheFirstFramebufferAreIgnored)
{
    FeaturesSession* session = connect(true, true, true);
    ASSERT_TRUE(session);
    session->raisePromises(wantedTypes({"public.utf8-plain-text"}).get());
    pumpPending();
    EXPECT_TRUE(session->calls.empty());
    connection_->onFramebufferValidated(session);
    session->raisePromises(wantedTypes({"public.utf8-plain-text", "public.rtf"}).get());
    ASSERT_TRUE(pumpUntil([&] { return !session->calls.empty(); }, 60.0));
    EXPECT_EQ(session->calls.back(), "request public.utf8-plain-text,public.rtf");
}

// Toggling twice restores the entry's value; both new values are logged and applied.
TEST_F(ServerConnectionClipboardTest, TogglingAutosyncTwiceRestoresIt)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    LogCapture log;
    connection_->toggleClipboardAutoSync();
    EXPECT_FALSE(session->settingsCopy()->isClipboardAutoSyncEnabled());
    connection_->toggleClipboardAutoSync();
    EXPECT_TRUE(session->settingsCopy()->isClipboardAutoSyncEnabled());
    EXPECT_EQ(session->calls, (std::vector<std::string>{"apply", "apply"}));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting clipboardAutoSyncEnabled to 0."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting clipboardAutoSyncEnabled to 1."));
    connection_->setClipboardAutoSync(false);
    EXPECT_FALSE(session->settingsCopy()->isClipboardAutoSyncEnabled());
}

// A received clipboard the pasteboard does not take leaves no mark: the user's next copy is sent.
TEST_F(ServerConnectionClipboardTest, AFailedWriteClearsTheMark)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    connection_->onClipboardDataReceived(session, nullptr);
    EXPECT_FALSE(connection_->clipboardJustReceived());
    EXPECT_EQ(viewer_->notices, std::vector<std::string>{"receive error"});
    ASSERT_TRUE(localCopy("next copy"));
    EXPECT_EQ(session->calls.size(), 1u);
}

// A clipboard of a thousand types is written and read back whole; nothing breaks.
TEST_F(ServerConnectionClipboardTest, AClipboardOfAThousandTypesIsTaken)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    YSmartPtr<HVClipboard> many = YMake<HVClipboard>();
    for (int i = 0; i < 1000; ++i) {
        const std::string type = "com.example.type" + std::to_string(i);
        many->setDataForType(type.c_str(), YData::dataWithBytes("x", 1).get());
    }
    many->setText(YStr("the text of many").get());
    session->raiseReceived(many.get());
    ASSERT_TRUE(pumpUntil([&] { return !viewer_->notices.empty(); }, 60.0));
    EXPECT_EQ(viewer_->notices, std::vector<std::string>{"received"});
    EXPECT_EQ(pasteboardText(), "the text of many");
}

// A server clipboard above the bridge's 7 MiB is written here whole; read back for the server,
// the flavour that passes the limit is cut off with its log line while the small one goes.
TEST_F(ServerConnectionClipboardTest, AServerClipboardAboveTheLimitIsCutOffWhenReadBack)
{
    FeaturesSession* session = connect(true, true, false);
    ASSERT_TRUE(session);
    const std::string big(HVPasteboardHelper::kMaximumDataLength + 1, 'b');
    YSmartPtr<HVClipboard> clipboard = textClipboard(big.c_str());
    const std::string html = "<b>bold</b>";
    clipboard->setDataForType("public.html", YData::dataWithBytes(html.data(), html.size()).get());
    session->raiseReceived(clipboard.get());
    ASSERT_TRUE(pumpUntil([&] { return !viewer_->notices.empty(); }, 60.0));
    EXPECT_EQ(viewer_->notices, std::vector<std::string>{"received"});
    EXPECT_EQ(pasteboardText().size(), big.size());

    LogCapture log;
    session->raiseDataRequested(YMake<HVClipboard>().get());
    ASSERT_TRUE(pumpUntil([&] { return session->sent.size() == 1; }, 60.0));
    EXPECT_EQ(typesOf(session->sent[0].get()), "public.html");
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug, "data length limit exceeded: now "));
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug, "flavorData len 7340033."));
}
