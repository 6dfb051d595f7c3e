// The session's clipboard exchange against the fake clipboard server, whose Python reading of the
// client messages (and Python's zlib) is the second opinion: the extended clipboard's caps,
// notify, request and provide with the mode switched on by the server's caps; plain cut text with
// the clipboard off; and the Apple and rich-clipboard flows, driven through the delegate
// operations that the reader's Apple messages call.

#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/RFB/Session/RFBConnectionClipboardTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RandomFailure.h"

#include <thread>

using namespace halvane::test;
using namespace halvane::test::vncclipboard;
using halvane::test::vncsession::waitUntil;

namespace {

constexpr uint32_t kClipboard = 0x1;

// An Apple server's entry.
void appleEntry(RFBSettings* entry)
{
    entry->setValueForKey(str("connectionTypeVNC").get(), str("connectionType").get());
    entry->setServerType(str("apple").get());
    ASSERT_TRUE(entry->isAppleServer());
}

// The text of a scrap the fake saw.
std::string scrapText(const std::string& line)
{
    std::string bytes = vncclipboard::fromHex(field(line, "scrap"));
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setAppleScrapData(YData::dataWithBytes(bytes.data(), bytes.size()).get());
    YSmartPtr<YString> text = clipboard->text();
    return text ? text->UTF8String() : "(none)";
}

YSmartPtr<YArray> typeList(std::initializer_list<const char*> types)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const char* type : types)
        list->addObject(str(type).get());
    return list;
}

// Waits (bounded) until the session has logged the text.
bool waitForLog(const LogCapture& log, int32_t level, const std::string& text)
{
    return waitUntil([&] { return log.contains("RFBConnection", level, text); });
}

YSmartPtr<YData> bytesOf(const char* text)
{
    return YData::dataWithBytes(text, std::strlen(text));
}

TEST(RFBConnectionClipboardTest, ExtendedClipboardCapsNotifyRequestAndProvide)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("extended");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard);
    ASSERT_TRUE(session.start()) << session.recorder->lines.joined();
    Lines& events = session.recorder->lines;

    // The server's caps switch the mode on; ours answer them for the auto-sync state.
    std::string caps;
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=1b000003", &caps)) << fake.lines.joined();
    EXPECT_EQ(field(caps, "sizes"), "4096,4096");
    ASSERT_TRUE(events.waitFor("settings"));
    YSmartPtr<RFBServerSettings> settings = session.rfb->settingsCopy();
    EXPECT_TRUE(settings->isClipboardAutoSyncAvailable());
    EXPECT_TRUE(settings->isClipboardAutoSyncEnabled());
    EXPECT_FALSE(settings->clipboardCanSendPromises());
    EXPECT_FALSE(settings->clipboardCanUserRequest());
    EXPECT_FALSE(settings->clipboardCanUserSend());

    // New clipboards carry the server's caps.
    YSmartPtr<RFBClipboard> made(YCastPtr<RFBClipboard>(session.ops->newClipboard().get()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->serverCapsFlags(), 0x1B000001u);
    EXPECT_EQ(made->serverMaxSizes()[0], 65536u);

    ASSERT_TRUE(fake.send("ext-raw 08000001"));
    ASSERT_TRUE(events.waitFor("promises public.utf8-plain-text", nullptr)) << events.joined();

    EXPECT_EQ(session.ops->requestClipboardData(nullptr), 0);
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=02000001")) << fake.lines.joined();

    // The server's CR LF comes in as LF.
    ASSERT_TRUE(fake.send("ext 10000001 " + hexOf(std::string("\0\0\0\x06"
                                                              "a\r\nbc\0",
                                                              10))));
    size_t waitingAt = 0, receivedAt = 0;
    ASSERT_TRUE(events.waitFor("received a\nbc", nullptr, 0, &receivedAt)) << events.joined();
    ASSERT_TRUE(events.waitFor("waiting", nullptr, 0, &waitingAt));
    EXPECT_LT(waitingAt, receivedAt);

    // Sent: a lone LF gains its CR, a CR LF keeps one.
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("x\r\ny\nz").get()), 0);
    std::string provide;
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=10000001", &provide)) << fake.lines.joined();
    EXPECT_EQ(field(provide, "fields"), hexOf(std::string("\0\0\0\x08"
                                                          "x\r\ny\r\nz\0",
                                                          12)));
    EXPECT_TRUE(events.waitFor("sent 0"));

    // New caps that take no text unasked: ours is announced, and provided when asked for.
    size_t at = 0;
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=10000001", nullptr, 0, &at));
    ASSERT_TRUE(fake.send("ext-caps 1f000001 0"));
    ASSERT_TRUE(fake.send("bell"));
    ASSERT_TRUE(events.waitFor("bell"));
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("asked").get()), 0);
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=08000001", nullptr, at + 1)) << fake.lines.joined();
    ASSERT_TRUE(fake.send("ext-raw 02000001"));
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=10000001", &provide, at + 1)) << fake.lines.joined();
    EXPECT_EQ(field(provide, "fields"), hexOf(std::string("\0\0\0\x06"
                                                          "asked\0",
                                                          10)));
}

TEST(RFBConnectionClipboardTest, ExtendedClipboardWithoutAutomaticExchange)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("extended");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard | 0x80);
    ASSERT_TRUE(session.start());
    // Our caps take nothing unasked; the user sends and asks by hand.
    std::string caps;
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=1b000003", &caps)) << fake.lines.joined();
    EXPECT_EQ(field(caps, "sizes"), "0,0");
    ASSERT_TRUE(session.recorder->lines.waitFor("settings"));
    YSmartPtr<RFBServerSettings> settings = session.rfb->settingsCopy();
    EXPECT_FALSE(settings->isClipboardAutoSyncAvailable());
    EXPECT_FALSE(settings->clipboardCanSendPromises());
    EXPECT_TRUE(settings->clipboardCanUserRequest());
    EXPECT_TRUE(settings->clipboardCanUserSend());

    // An automatic send keeps nothing; the user's own goes out.
    ASSERT_EQ(session.ops->sendClipboardPromises(session.textClipboard("automatic").get()), 0);
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("by hand").get()), 0);
    std::string provide;
    ASSERT_TRUE(fake.lines.waitFor("MSG EXT flags=10000001", &provide)) << fake.lines.joined();
    EXPECT_EQ(field(provide, "fields"), hexOf(std::string("\0\0\0\x08"
                                                          "by hand\0",
                                                          12)));
}

TEST(RFBConnectionClipboardTest, ExtendedClipboardPayloadsThatDoNotParseKeepTheStreamAligned)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("extended");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard);
    ASSERT_TRUE(session.start());
    Lines& events = session.recorder->lines;
    ASSERT_TRUE(events.waitFor("settings"));

    // Not zlib at all; a field announcing 4 GiB in a short payload; a field cut short; caps
    // with more sizes than this side reads. Each is consumed whole and the next message read.
    ASSERT_TRUE(fake.send("ext-raw 10000001 00112233445566778899"));
    ASSERT_TRUE(fake.send("ext 10000001 ffffffff616263"));
    ASSERT_TRUE(fake.send("ext 10000003 00000004616200"));
    ASSERT_TRUE(fake.send("ext-caps 1000001f 1 2 3 4 5 6 7"));
    ASSERT_TRUE(fake.send("cut 6f6b"));
    ASSERT_TRUE(events.waitFor("received ok")) << events.joined();
    for (const std::string& line : events.all()) {
        EXPECT_NE(line.rfind("error", 0), 0u) << line;
        EXPECT_TRUE(line.rfind("received", 0) != 0 || line == "received ok") << line;
    }
    EXPECT_EQ(session.rfb->state(), RFBConnection::kStateRunning);
}

TEST(RFBConnectionClipboardTest, ClipboardOffFiresNothingAndKeepsNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("plain");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, 0);
    ASSERT_TRUE(session.start());
    EXPECT_FALSE(session.ops->newClipboard());
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setText(str("kept?").get());
    EXPECT_LT(session.ops->sendClipboardData(clipboard.get()), 0);
    EXPECT_LT(session.ops->requestClipboardData(nullptr), 0);

    ASSERT_TRUE(fake.send("cut 6869"));
    ASSERT_TRUE(fake.send("bell"));
    Lines& events = session.recorder->lines;
    ASSERT_TRUE(events.waitFor("bell"));
    EXPECT_FALSE(events.waitFor("received", nullptr, 0, nullptr, 0));
    EXPECT_FALSE(fake.lines.waitFor("MSG CUT", nullptr, 0, nullptr, 0)) << fake.lines.joined();
}

TEST(RFBConnectionClipboardTest, PlainCutTextAndItsErrors)
{
    HALVANE_REQUIRE_TOOL("python3");
    LogCapture log;
    ClipboardFake fake("plain");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard);
    ASSERT_TRUE(session.start());
    Lines& events = session.recorder->lines;

    // A plain server has no clipboard to ask for.
    EXPECT_EQ(session.ops->requestClipboardData(nullptr), -1);
    // Plain cut text is Latin-1: the accent goes as one byte; the euro sign and the emoji (a
    // surrogate pair), which Latin-1 lacks, as one '?' each.
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80!").get()), 0);
    std::string cut;
    ASSERT_TRUE(fake.lines.waitFor("MSG CUT", &cut));
    EXPECT_EQ(field(cut, "hex"), "636166e9203f3f21");
    ASSERT_TRUE(events.waitFor("sent 0"));

    // Empty: warned, no event (it holds no data); no text: -1.
    ASSERT_EQ(session.ops->sendClipboardData(YMake<RFBClipboard>().get()), 0);
    ASSERT_TRUE(waitForLog(log, kYLogLevelWarn, "empty clipboard in sendClipboard."));
    YSmartPtr<HVClipboard> image = session.ops->newClipboard();
    image->setPNG(bytesOf("not text").get());
    ASSERT_EQ(session.ops->sendClipboardData(image.get()), 0);
    ASSERT_TRUE(events.waitFor("sent -1")) << events.joined();
    size_t sentEvents = 0;
    for (const std::string& line : events.all())
        sentEvents += line.rfind("sent", 0) == 0;
    EXPECT_EQ(sentEvents, 2u) << events.joined();

    ASSERT_TRUE(fake.send("cut 68690a"));
    ASSERT_TRUE(events.waitFor("received hi\n"));
}

TEST(RFBConnectionClipboardTest, AppleServerPromisesAndData)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, appleEntry);
    ASSERT_TRUE(session.start());
    Lines& events = session.recorder->lines;
    RFBConnection* rfb = session.rfb;

    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=1")) << fake.lines.joined();
    YSmartPtr<RFBServerSettings> settings = rfb->settingsCopy();
    EXPECT_TRUE(settings->isClipboardAutoSyncAvailable());
    EXPECT_TRUE(settings->clipboardCanSendPromises());
    EXPECT_FALSE(settings->clipboardCanUserRequest());
    EXPECT_FALSE(settings->clipboardCanUserSend());

    // The server's pasteboard changed: we ask for its promises under a fresh id.
    rfb->rfbClientDidReceivePasteboardChanged(nullptr);
    std::string request;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-REQUEST promises=1", &request));
    const uint32_t promiseId = static_cast<uint32_t>(std::stoul(field(request, "id"), nullptr, 16));
    EXPECT_NE(promiseId, 0u);
    EXPECT_EQ(rfb->applePromiseRequestId(), promiseId);

    YSmartPtr<HVClipboard> announced = YMake<HVClipboard>();
    announced->setText(nullptr);
    rfb->rfbClientDidReceiveClipboardResponse(nullptr, promiseId, announced->appleScrapData().get());
    ASSERT_TRUE(events.waitFor("promises public.utf8-plain-text")) << events.joined();

    // The data request has an id of its own; its response is data even if a promise id is kept.
    EXPECT_EQ(session.ops->requestClipboardData(nullptr), 0);
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-REQUEST promises=0", &request));
    const uint32_t dataId = static_cast<uint32_t>(std::stoul(field(request, "id"), nullptr, 16));
    EXPECT_NE(dataId, 0u);
    EXPECT_NE(dataId, promiseId);
    EXPECT_EQ(rfb->applePromiseRequestId(), 0u);
    YSmartPtr<HVClipboard> data = YMake<HVClipboard>();
    data->setText(str("from mac").get());
    rfb->rfbClientWillReceiveClipboardResponse(nullptr);
    rfb->rfbClientDidReceiveClipboardResponse(nullptr, dataId, data->appleScrapData().get());
    ASSERT_TRUE(events.waitFor("received from mac"));
    EXPECT_TRUE(events.waitFor("waiting"));

    // Our clipboard: data goes out as a scrap, promises are marked so and fire no "sent".
    rfb->rfbClientDidReceivePasteboardDataNeeded(nullptr);
    ASSERT_TRUE(events.waitFor("requested null"));
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("to mac").get()), 0);
    std::string sent;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND promises=0", &sent)) << fake.lines.joined();
    EXPECT_EQ(scrapText(sent), "to mac");
    ASSERT_TRUE(events.waitFor("sent 0"));
    YSmartPtr<HVClipboard> promises = session.ops->newClipboard();
    promises->setText(nullptr);
    ASSERT_EQ(session.ops->sendClipboardPromises(promises.get()), 0);
    size_t at = 0;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND promises=1", &sent, 0, &at));

    // Pausing with auto-sync on withdraws our clipboard: an empty promises-only scrap.
    rfb->pause();
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND promises=1", &sent, at + 1)) << fake.lines.joined();
    YSmartPtr<HVClipboard> withdrawn = YMake<HVClipboard>();
    std::string scrap = vncclipboard::fromHex(field(sent, "scrap"));
    withdrawn->setAppleScrapData(YData::dataWithBytes(scrap.data(), scrap.size()).get());
    EXPECT_TRUE(withdrawn->isEmpty());
    size_t sentEvents = 0;
    for (const std::string& line : events.all())
        sentEvents += line.rfind("sent", 0) == 0;
    EXPECT_EQ(sentEvents, 1u) << events.joined();
}

// Without the system's random bytes no Apple request goes out: the caller gets the error and the
// promise id stays unset. The stream keeps its order, so the first request the server sees is
// the one made afterwards with random bytes.
TEST(RFBConnectionClipboardTest, AppleRequestsWithoutRandomBytesFailAndSendNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, appleEntry);
    ASSERT_TRUE(session.start());
    RFBConnection* rfb = session.rfb;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=1")) << fake.lines.joined();

    LogCapture log;
    bool filtered = false;
    YResult requested = kYResultOK;
    std::thread([&] {
        filtered = failGetrandomOnThisThread();
        if (!filtered) return;
        requested = session.ops->requestClipboardData(nullptr);
        rfb->rfbClientDidReceivePasteboardChanged(nullptr);
    }).join();
    HALVANE_REQUIRE(filtered, "seccomp filters are not available here");
    EXPECT_EQ(requested, kYResultFail);
    EXPECT_EQ(rfb->applePromiseRequestId(), 0u);
    EXPECT_TRUE(log.contains("RFBConnection", kYLogLevelWarn, "no random bytes for a clipboard request id"));

    rfb->rfbClientDidReceivePasteboardChanged(nullptr);
    std::string request;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-REQUEST", &request)) << fake.lines.joined();
    EXPECT_EQ(request.rfind("MSG APPLE-REQUEST promises=1", 0), 0u) << fake.lines.joined();
    EXPECT_EQ(static_cast<uint32_t>(std::stoul(field(request, "id"), nullptr, 16)), rfb->applePromiseRequestId());
}

TEST(RFBConnectionClipboardTest, TurningAutoSyncOffWhileRunningTellsTheServerAndWithdrawsOurClipboard)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, appleEntry);
    ASSERT_TRUE(session.start());
    size_t at = 0;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=1", nullptr, 0, &at)) << fake.lines.joined();

    YSmartPtr<RFBServerSettings> changed = session.rfb->settingsCopy();
    changed->setClipboardAutoSyncEnabled(false);
    session.connection->applyLiveSettings(changed.get());
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=2", nullptr, at + 1, &at))
        << fake.lines.joined();
    std::string sent;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND", &sent, at + 1, &at)) << fake.lines.joined();
    EXPECT_EQ(field(sent, "promises"), "1");
    EXPECT_EQ(scrapText(sent), "(none)");
    EXPECT_TRUE(session.rfb->settingsCopy()->clipboardCanUserSend());

    // On again: the server is told, and nothing is withdrawn.
    changed = session.rfb->settingsCopy();
    changed->setClipboardAutoSyncEnabled(true);
    session.connection->applyLiveSettings(changed.get());
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=1", nullptr, at + 1)) << fake.lines.joined();
}

TEST(RFBConnectionClipboardTest, TwoAutomaticSendsBeforeTheLoopRunsSendOnlyTheSecond)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, appleEntry, true);
    ASSERT_TRUE(session.start());
    ASSERT_EQ(session.ops->sendClipboardPromises(session.textClipboard("first").get()), 0);
    ASSERT_EQ(session.ops->sendClipboardPromises(session.textClipboard("second").get()), 0);
    session.connection->continueWithInit();
    std::string sent;
    size_t at = 0;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND", &sent, 0, &at)) << fake.lines.joined();
    EXPECT_EQ(scrapText(sent), "second");
    // Nothing more is pending: a pause's withdrawal is the next clipboard message.
    session.rfb->pause();
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND", &sent, at + 1));
    EXPECT_EQ(field(sent, "promises"), "1");
    EXPECT_EQ(scrapText(sent), "(none)");
}

TEST(RFBConnectionClipboardTest, ObserveOnlySessionNeverSendsItsClipboard)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple observe");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, appleEntry);
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.connection->isObserveOnly());
    EXPECT_EQ(session.ops->sendClipboardData(session.textClipboard("secret").get()), 0);
    EXPECT_EQ(session.ops->sendClipboardPromises(session.textClipboard("secret").get()), 0);
    // The withdrawal on pause passes through the loop after any pending clipboard would have.
    session.rfb->pause();
    std::string sent;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND", &sent)) << fake.lines.joined();
    EXPECT_EQ(field(sent, "promises"), "1");
    EXPECT_EQ(scrapText(sent), "(none)");
}

TEST(RFBConnectionClipboardTest, AppleTypingByPastingSendsTheTextThenThePasteShortcut)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("apple");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard, [](RFBSettings* entry) {
        appleEntry(entry);
        entry->setAppleKeyboardModeSendClipboard(true);
    });
    ASSERT_TRUE(session.start());
    // Typing mode takes the clipboard out of the user's hands and asks the server not to sync.
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-AUTOPASTEBOARD command=2")) << fake.lines.joined();
    YSmartPtr<RFBServerSettings> settings = session.rfb->settingsCopy();
    EXPECT_FALSE(settings->isClipboardAutoSyncAvailable());
    EXPECT_FALSE(settings->clipboardCanUserRequest());
    EXPECT_FALSE(settings->clipboardCanUserSend());

    ASSERT_TRUE(session.rfb->pastesThroughClipboard());
    // Typed text goes out as a paste of it.
    ASSERT_EQ(session.rfb->sendString(str("typed text").get(), nullptr), 0);
    std::string sent;
    size_t at = 0;
    ASSERT_TRUE(fake.lines.waitFor("MSG APPLE-SEND promises=0", &sent, 0, &at));
    EXPECT_EQ(scrapText(sent), "typed text");
    ASSERT_TRUE(fake.lines.waitFor("MSG KEY down=1", nullptr, at + 1)) << fake.lines.joined();
}

TEST(RFBConnectionClipboardTest, RichClipboardModeAnnouncementsRequestsAndData)
{
    HALVANE_REQUIRE_TOOL("python3");
    ClipboardFake fake("plain");
    ASSERT_GT(fake.port, 0);
    ClipboardSession session(fake.port, kClipboard);
    ASSERT_TRUE(session.start());
    Lines& events = session.recorder->lines;
    RFBConnection* rfb = session.rfb;
    const std::string utf8 = "public.utf8-plain-text";

    // An announcement without types turns the mode on; a later one with types is a promise.
    rfb->rfbClientDidReceiveRichClipboardAvailable(nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(events.waitFor("settings"));
    YSmartPtr<RFBServerSettings> settings = rfb->settingsCopy();
    EXPECT_TRUE(settings->clipboardCanSendPromises());
    YSmartPtr<RFBSettings> entry(YCastPtr<RFBSettings>(settings.get()));
    EXPECT_STREQ(entry->serverType()->UTF8String(), "serverType.vine");
    rfb->rfbClientDidReceiveRichClipboardAvailable(nullptr, 7, str("pb").get(),
                                                   typeList({"public.html", "public.utf8-plain-text"}).get());
    ASSERT_TRUE(events.waitFor("promises " + utf8)) << events.joined();

    YSmartPtr<HVClipboard> wanted = session.ops->newClipboard();
    wanted->setDataForType(utf8.c_str(), nullptr);
    EXPECT_EQ(session.ops->requestClipboardData(wanted.get()), 0);
    std::string line;
    ASSERT_TRUE(fake.lines.waitFor("MSG RICH-REQUEST", &line));
    EXPECT_EQ(field(line, "id"), "ffffffff");
    EXPECT_EQ(field(line, "first"), hexOf("pb"));
    EXPECT_EQ(field(line, "second"), hexOf(utf8));
    EXPECT_EQ(session.ops->requestClipboardData(session.ops->newClipboard().get()), -1);

    // Our announcement counts our sequence.
    YSmartPtr<HVClipboard> promises = session.ops->newClipboard();
    promises->setText(nullptr);
    ASSERT_EQ(session.ops->sendClipboardPromises(promises.get()), 0);
    ASSERT_TRUE(fake.lines.waitFor("MSG RICH-AVAILABLE", &line));
    EXPECT_EQ(field(line, "seq"), "1");
    EXPECT_EQ(vncclipboard::fromHex(field(line, "name")), "Apple CFPasteboard general");
    EXPECT_EQ(vncclipboard::fromHex(field(line, "types")),
              utf8 + "\tpublic.utf16-external-plain-text\tpublic.utf16-plain-text");

    // Data without a request is refused; with one it answers the requested type.
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("early").get()), 0);
    ASSERT_TRUE(events.waitFor("sent -1")) << events.joined();
    rfb->rfbClientDidReceiveRichClipboardRequest(nullptr, 7, str("pb").get(),
                                                 typeList({"public.utf8-plain-text"}).get());
    ASSERT_TRUE(events.waitFor("requested " + utf8));
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("answer").get()), 0);
    ASSERT_TRUE(fake.lines.waitFor("MSG RICH-DATA", &line)) << fake.lines.joined();
    EXPECT_EQ(field(line, "id"), "1");
    EXPECT_EQ(vncclipboard::fromHex(field(line, "first")), "pb");
    EXPECT_EQ(vncclipboard::fromHex(field(line, "second")), utf8);
    EXPECT_EQ(vncclipboard::fromHex(field(line, "data")), "answer");
    ASSERT_TRUE(events.waitFor("sent 0"));

    rfb->rfbClientWillReceiveRichClipboardData(nullptr);
    rfb->rfbClientDidReceiveRichClipboardData(nullptr, str("pb").get(), str(utf8.c_str()).get(),
                                              bytesOf("rich").get());
    ASSERT_TRUE(events.waitFor("received rich"));
    EXPECT_TRUE(events.waitFor("waiting"));
}

} // namespace
