// The Apple and rich-clipboard server messages over bytes in memory: the display lists and the
// lock state, the user picture in its forms, the status codes, the clipboard, drag, file-request
// and file-copy messages with their caps, and every message cut short.

#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <bit>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

class AppleDelegate : public RecordingDelegate {
public:
    void rfbClientDidReceiveDisplayInfo(RFBClient*, int64_t logicalWidth, int64_t logicalHeight, YArray* list,
                                        bool second, int64_t physicalWidth, int64_t physicalHeight,
                                        uint32_t id) override
    {
        displays.push_back({logicalWidth, logicalHeight, physicalWidth, physicalHeight, id, second, list});
    }
    void rfbClientDidReceiveLockState(RFBClient*, bool locked) override { lockStates.push_back(locked); }
    void rfbClientDidReceiveUserInfo(RFBClient*, YString* name, YBitmapGeneric* image) override
    {
        userNames.push_back(name ? name->UTF8String() : "(null)");
        picture = image;
    }
    void rfbClientDidReceiveLocalUserClosedConnection(RFBClient*) override { events.push_back("closed"); }
    void rfbClientDidReceiveTickle(RFBClient*) override { events.push_back("tickle"); }
    void rfbClientDidChangeDisplaySleep(RFBClient*, bool sleeping) override
    {
        events.push_back(sleeping ? "sleep" : "wake");
    }
    void rfbClientDidReceivePasteboardChanged(RFBClient*) override { events.push_back("changed"); }
    void rfbClientDidReceivePasteboardDataNeeded(RFBClient*) override { events.push_back("needed"); }
    void rfbClientDidChangeCursorVisibility(RFBClient*, bool visible) override
    {
        events.push_back(visible ? "visible" : "hidden");
    }
    void rfbClientWillReceiveClipboardResponse(RFBClient*) override { events.push_back("will"); }
    void rfbClientDidReceiveClipboardResponse(RFBClient*, uint32_t id, YData* scrap) override
    {
        events.push_back("response " + std::to_string(id) + " " + text(scrap));
    }
    void rfbClientDidReceiveDragEvent(RFBClient*, uint32_t id, YData* scrap) override
    {
        events.push_back("drag " + std::to_string(id) + " " + text(scrap));
    }
    void rfbClientDidReceiveFileRequest(RFBClient*, YObject* request) override
    {
        events.push_back(std::string("request ") + YCastPtr<YString>(request)->UTF8String());
    }
    void rfbClientDidReceiveFileTransferMessage(RFBClient*, int32_t session, int32_t command, YData* payload) override
    {
        events.push_back("copy " + std::to_string(session) + " " + std::to_string(command) + " " + text(payload));
    }
    void rfbClientDidReceiveRichClipboardAvailable(RFBClient*, uint32_t sequence, YString* name, YArray* types) override
    {
        events.push_back("available " + std::to_string(sequence) + " " + string(name) + " " + joined(types));
    }
    void rfbClientDidReceiveRichClipboardRequest(RFBClient*, uint32_t id, YObject* request, YArray* types) override
    {
        events.push_back("rich-request " + std::to_string(id) + " " + string(YCastPtr<YString>(request)) + " " +
                         joined(types));
    }
    void rfbClientDidReceiveRichClipboardData(RFBClient*, YString* name, YString* type, YData* data) override
    {
        events.push_back("rich-data " + string(name) + " " + string(type) + " " + (data ? text(data) : "(null)"));
    }

    static std::string text(YData* data)
    {
        return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "(null)";
    }
    static std::string string(YString* value) { return value ? value->UTF8String() : "(null)"; }
    static std::string joined(YArray* types)
    {
        if (!types) return "(null)";
        std::string out;
        for (uint64_t i = 0; i < types->count(); ++i)
            out += (i ? "|" : "") + string(YCastPtr<YString>(types->objectAtIndex(i)));
        return out;
    }

    struct Display {
        int64_t logicalWidth, logicalHeight, physicalWidth, physicalHeight;
        uint32_t id;
        bool second;
        YSmartPtr<YArray> list;
    };
    std::vector<Display> displays;
    std::vector<bool> lockStates;
    std::vector<std::string> userNames;
    YSmartPtr<YBitmapGeneric> picture;
    std::vector<std::string> events;
};

struct Apple : ClientFixture {
    explicit Apple(const Wire& wire) : ClientFixture(wire.bytes)
    {
        sizeFramebuffer(10, 8);
        apple = YMake<AppleDelegate>();
        client->setDelegate(apple.get());
    }
    YResult process(bool* displayInfo = nullptr)
    {
        bool update = false, info = false;
        YResult result = client->processServerMessage(&update, &info);
        if (displayInfo) *displayInfo = info;
        return result;
    }
    YSmartPtr<AppleDelegate> apple;
};

int64_t number(YArray* list, uint64_t index, const char* key)
{
    YDictionary* entry = YCastPtr<YDictionary>(list->objectAtIndex(index));
    YNumber* value = YCastPtr<YNumber>(entry->objectForKey(YString::stringWithUTF8String(key).get()).get());
    return value ? value->longLongValue() : -999;
}

double real(YArray* list, uint64_t index, const char* key)
{
    YDictionary* entry = YCastPtr<YDictionary>(list->objectAtIndex(index));
    YNumber* value = YCastPtr<YNumber>(entry->objectForKey(YString::stringWithUTF8String(key).get()).get());
    return value ? value->doubleValue() : -999;
}

std::vector<uint8_t> deflated(const std::string& bytes)
{
    uLongf length = compressBound(bytes.size());
    std::vector<uint8_t> out(length);
    compress(out.data(), &length, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    out.resize(length);
    return out;
}

Wire& displayRecord(Wire& w, uint32_t id, uint32_t width, uint32_t height)
{
    w.u32(id).u16(width).u16(height).u32(0x1234);
    return w.u8(32).u8(24).u8(0).u8(1).u16(255).u16(255).u16(255).u8(16).u8(8).u8(0).fill(3, 0);
}

Wire displayInfo(uint32_t rectWidth, uint32_t flags, uint32_t width, uint32_t height)
{
    Wire w;
    w.update(1).rect(0, 0, rectWidth, 900, 1101).u16(width).u16(height).u32(flags).u16(3);
    displayRecord(w, 7, 800, 600);
    displayRecord(w, 8, width, height);
    displayRecord(w, 9, width, height);
    return w;
}

Wire& quickDraw(Wire& w, int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    return w.u16(uint16_t(top)).u16(uint16_t(left)).u16(uint16_t(bottom)).u16(uint16_t(right));
}

Wire& display2Record(Wire& w, uint32_t id, int32_t left, int32_t width, int32_t height, double scale)
{
    uint64_t displayScale = std::bit_cast<uint64_t>(2.0), bits = std::bit_cast<uint64_t>(scale);
    w.u32(uint32_t(displayScale >> 32)).u32(uint32_t(displayScale)).u32(uint32_t(bits >> 32)).u32(uint32_t(bits));
    w.u32(id);
    quickDraw(w, 0, left, height, left + width);
    quickDraw(w, 0, left * 2, height * 2, (left + width) * 2);
    return w.u32(0).fill(16, 0);
}

Wire displayInfo2(uint32_t current)
{
    Wire w;
    w.update(1).rect(0, 0, 0, 0, 1105);
    w.u16(0).u16(1).u16(1000).u16(700).u16(2000).u16(1400).u32(current).u32(1).u16(2);
    display2Record(w, 0x41, -300, 300, 200, 0.5);
    display2Record(w, 0x42, 0, 1280, 800, 1.0);
    return w;
}

Wire userInfo(uint32_t width, uint32_t height, const std::string& name, uint32_t encoding,
              const std::vector<uint8_t>& image)
{
    Wire w;
    w.update(1).rect(0, 0, width, height, 1102).u16(uint32_t(name.size())).text(name);
    if (width > 0 && height > 0) w.u32(uint32_t(image.size())).u32(encoding).raw(image);
    return w;
}

Wire miscStatus(uint32_t code)
{
    return Wire().u8(20).u8(0).u16(0).u16(0).u16(code);
}

Wire clipboardResponse(uint32_t id, uint32_t size, const std::vector<uint8_t>& compressed)
{
    return Wire().u8(31).fill(3, 0).u32(id).u32(size).u32(uint32_t(compressed.size())).raw(compressed);
}

Wire dragEvent(uint32_t id, uint32_t size, const std::vector<uint8_t>& compressed)
{
    return Wire().u8(32).fill(3, 0).u32(id).u32(size).u32(uint32_t(compressed.size())).raw(compressed);
}

Wire fileRequest(const std::string& path)
{
    return Wire().u8(30).u8(1).u8(2).u8(3).u32(77).u32(uint32_t(path.size())).text(path);
}

Wire fileCopy(uint32_t length, uint32_t command, uint32_t session, const std::string& payload)
{
    return Wire().u8(34).u8(0).u32(length).u16(1).u16(command).u32(session).text(payload);
}

Wire& prefixed(Wire& w, const std::string& text)
{
    return w.u32(uint32_t(text.size())).text(text);
}

} // namespace

TEST(RFBClientAppleMessages, DisplayInfoListsTheDisplaysAndTheLockStateOnce)
{
    {
        // Rect-width 0 reads every record and reports nothing.
        Wire w = displayInfo(0, 1, 1024, 768);
        w.u8(2);
        Apple m(w);
        bool info = true;
        ASSERT_EQ(m.process(&info), 0);
        EXPECT_FALSE(info);
        EXPECT_TRUE(m.apple->displays.empty());
        EXPECT_TRUE(m.apple->lockStates.empty());
        EXPECT_EQ(m.remaining(), 1u);
    }
    Wire w = displayInfo(1600, 1, 1024, 768);
    Wire again = displayInfo(1600, 1, 1024, 768);
    Wire unlocked = displayInfo(1600, 0, 1024, 768);
    w.raw(again.bytes).raw(unlocked.bytes);
    Apple m(w);
    bool info = false;
    ASSERT_EQ(m.process(&info), 0);
    EXPECT_TRUE(info);
    ASSERT_EQ(m.apple->displays.size(), 1u);
    const AppleDelegate::Display& d = m.apple->displays[0];
    EXPECT_EQ(d.logicalWidth, 1024);
    EXPECT_EQ(d.logicalHeight, 768);
    EXPECT_EQ(d.physicalWidth, 1600);
    EXPECT_EQ(d.physicalHeight, 900);
    EXPECT_FALSE(d.second);
    // The last record of the message's size names the current display.
    EXPECT_EQ(d.id, 9u);
    ASSERT_EQ(d.list->count(), 4u);
    EXPECT_EQ(number(d.list.get(), 0, "displayId"), 0xFFFFFFFF);
    EXPECT_EQ(number(d.list.get(), 0, "width"), m.client->serverWidth());
    EXPECT_EQ(number(d.list.get(), 1, "displayId"), 7);
    EXPECT_EQ(number(d.list.get(), 1, "width"), 800);
    EXPECT_EQ(number(d.list.get(), 3, "height"), 768);
    ASSERT_EQ(m.process(), 0);
    ASSERT_EQ(m.process(), 0);
    EXPECT_EQ(m.apple->displays.size(), 3u);
    // The same bit twice is one report.
    EXPECT_EQ(m.apple->lockStates, (std::vector<bool>{true, false}));
}

TEST(RFBClientAppleMessages, DisplayInfo2GivesRectanglesScalesAndTheCurrentDisplay)
{
    Apple m(Wire(displayInfo2(0x42)).raw(displayInfo2(0x99).bytes));
    bool info = false;
    ASSERT_EQ(m.process(&info), 0);
    EXPECT_TRUE(info);
    ASSERT_EQ(m.apple->displays.size(), 1u);
    AppleDelegate::Display d = m.apple->displays[0];
    EXPECT_TRUE(d.second);
    EXPECT_EQ(d.id, 0x42u);
    EXPECT_EQ(d.logicalWidth, 1280);
    EXPECT_EQ(d.logicalHeight, 800);
    EXPECT_EQ(d.physicalWidth, 2560);
    EXPECT_EQ(d.physicalHeight, 1600);
    ASSERT_EQ(d.list->count(), 3u);
    EXPECT_EQ(number(d.list.get(), 0, "scaledWidth"), 2000);
    EXPECT_EQ(number(d.list.get(), 1, "x"), -300);
    EXPECT_EQ(number(d.list.get(), 1, "width"), 300);
    EXPECT_EQ(number(d.list.get(), 1, "scaledX"), -600);
    EXPECT_EQ(number(d.list.get(), 1, "scaledHeight"), 400);
    EXPECT_DOUBLE_EQ(real(d.list.get(), 1, "scale"), 0.5);
    EXPECT_DOUBLE_EQ(real(d.list.get(), 1, "displayScale"), 2.0);
    EXPECT_EQ(m.apple->lockStates, (std::vector<bool>{true}));
    // No record of the current id: the header's sizes stand.
    ASSERT_EQ(m.process(), 0);
    d = m.apple->displays[1];
    EXPECT_EQ(d.logicalWidth, 1000);
    EXPECT_EQ(d.logicalHeight, 700);
    EXPECT_EQ(d.physicalWidth, 2000);
    EXPECT_EQ(d.physicalHeight, 1400);
}

TEST(RFBClientAppleMessages, UserInfoTakesOnlyPicturesThatFitTheirRows)
{
    {
        // Too big a picture fails before the name length is read.
        Apple m(userInfo(1025, 10, "nobody", 0, {}));
        EXPECT_EQ(m.process(), -2007);
        // The name length, the name and the image header are left unread.
        EXPECT_EQ(m.remaining(), 2u + 6 + 8);
        EXPECT_TRUE(m.apple->userNames.empty());
    }
    {
        Apple m(Wire().update(1).rect(0, 0, 0, 0, 1102).u16(1025).fill(1025, 'a'));
        EXPECT_EQ(m.process(), -2007);
    }
    {
        // Encoding 9 skips exactly its bytes; the name is still reported.
        Wire w = userInfo(4, 4, "Ann", 9, std::vector<uint8_t>(300, 0xAB));
        w.u8(2);
        Apple m(w);
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.apple->userNames, (std::vector<std::string>{"Ann"}));
        EXPECT_FALSE(m.apple->picture);
        EXPECT_EQ(m.remaining(), 1u);
    }
    {
        // Raw pixels in the current 32-bit format, exactly the rows' bytes.
        std::vector<uint8_t> pixels(2 * 3 * 4, 0x5A);
        Apple m(userInfo(2, 3, "Bo", 0, pixels));
        m.client->sendSetPixelFormat(32);
        ASSERT_EQ(m.process(), 0);
        ASSERT_TRUE(m.apple->picture);
        EXPECT_EQ(m.apple->picture->size().width, 2);
        EXPECT_EQ(m.apple->picture->size().height, 3);
        EXPECT_EQ(m.apple->picture->pixelsOfRow(2)[7], 0x5A);
    }
    {
        // Fewer bytes than the rows hold: no picture, nothing read past them.
        Wire w = userInfo(4, 4, "Cy", 0, std::vector<uint8_t>(10, 1));
        w.u8(2);
        Apple m(w);
        m.client->sendSetPixelFormat(16);
        ASSERT_EQ(m.process(), 0);
        EXPECT_EQ(m.apple->userNames, (std::vector<std::string>{"Cy"}));
        EXPECT_FALSE(m.apple->picture);
        EXPECT_EQ(m.remaining(), 1u);
    }
    {
        // A 16-bit picture inflated from encoding 6; what the stream leaves out stays zero.
        std::string rows(2 * 2 * 2, '\x11');
        Apple m(userInfo(2, 2, "Di", 6, deflated(rows)));
        m.client->sendSetPixelFormat(16);
        ASSERT_EQ(m.process(), 0);
        ASSERT_TRUE(m.apple->picture);
        EXPECT_EQ(m.apple->picture->bytesPerRow(), 4);
        EXPECT_EQ(m.apple->picture->pixelsOfRow(1)[3], 0x11);
    }
    {
        Apple m(userInfo(2, 2, "Ed", 6, std::vector<uint8_t>(20, 0xFF)));
        EXPECT_EQ(m.process(), -130);
    }
    {
        Apple m(userInfo(2, 2, "Fa", 0, std::vector<uint8_t>(0x200000, 0)));
        EXPECT_EQ(m.process(), -2007);
    }
}

TEST(RFBClientAppleMessages, EncryptionInfoWithoutAnEventKeySwitchesNothing)
{
    Wire w;
    w.update(1).rect(0, 0, 0, 0, 1103).u32(1).fill(32, 0x42).u8(2);
    Apple m(w);
    EXPECT_EQ(m.process(), -120);
    EXPECT_TRUE(m.written().empty());
    EXPECT_FALSE(m.client->dest()->isEncrypting());
    ASSERT_EQ(m.process(), 0);
    EXPECT_EQ(m.apple->bells, 1);
}

TEST(RFBClientAppleMessages, MiscStatusCodes)
{
    Wire w;
    for (uint32_t code : {2, 3, 4, 5, 6, 11, 12, 99, 1})
        w.raw(miscStatus(code).bytes);
    w.u8(2);
    Apple m(w);
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(m.process(), 0) << i;
    EXPECT_EQ(m.apple->events, (std::vector<std::string>{"changed", "needed", "tickle", "sleep", "wake", "hidden",
                                                         "visible", "closed"}));
    // After the local user closed the connection nothing more is read.
    EXPECT_EQ(m.process(), -2006);
    EXPECT_EQ(m.remaining(), 1u);
}

TEST(RFBClientAppleMessages, ClipboardDragFileRequestAndFileCopy)
{
    std::string big(RFBClient::kMaximumAppleDataLength + 1, 'z');
    Wire w;
    w.raw(clipboardResponse(5, 0, deflated("dropped")).bytes);
    w.raw(clipboardResponse(6, 5, deflated("scrap")).bytes);
    w.raw(dragEvent(0xAB, 4, deflated("drag")).bytes);
    w.raw(dragEvent(0xAC, 0, deflated("none")).bytes);
    w.raw(fileRequest("").bytes);
    w.raw(fileRequest("/Users/ann/Desktop").bytes);
    w.raw(fileRequest(std::string(RFBClient::kMaximumPathLength + 1, 'p')).bytes);
    w.raw(fileCopy(8 + 3, 4, 9, "abc").bytes);
    w.raw(fileCopy(8, 5, 10, "").bytes);
    w.raw(fileCopy(uint32_t(8 + big.size()), 6, 11, big).bytes);
    w.u8(2);
    Apple m(w);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(m.process(), 0) << i;
    EXPECT_EQ(m.apple->events,
              (std::vector<std::string>{"will", "response 6 scrap", "drag 171 drag", "request /Users/ann/Desktop",
                                        "copy 9 4 abc", "copy 10 5 "}));
    // Past the capped ones the stream is where it should be.
    ASSERT_EQ(m.process(), 0);
    EXPECT_EQ(m.apple->bells, 1);
}

TEST(RFBClientAppleMessages, BadCompressedDataAndShortFileCopies)
{
    struct Case {
        const char* name;
        Wire wire;
        YResult result;
    };
    const std::vector<uint8_t> junk(12, 0xEE);
    const Case cases[] = {
        {"clipboard junk", clipboardResponse(1, 10, junk), -1},
        {"drag junk", dragEvent(1, 10, junk), -1},
        {"file copy below 8", fileCopy(7, 1, 1, ""), -1},
    };
    for (const Case& c : cases) {
        Apple m(c.wire);
        EXPECT_EQ(m.process(), c.result) << c.name;
        EXPECT_TRUE(m.apple->events.empty() || m.apple->events == std::vector<std::string>{"will"}) << c.name;
    }
    // An oversized clipboard response is dropped whole, and nothing is announced.
    Wire w = clipboardResponse(1, RFBClient::kMaximumAppleDataLength + 1, junk);
    w.u8(2);
    Apple m(w);
    ASSERT_EQ(m.process(), 0);
    EXPECT_TRUE(m.apple->events.empty());
    EXPECT_EQ(m.remaining(), 1u);
}

TEST(RFBClientAppleMessages, RichClipboardMessages)
{
    Wire w;
    w.u8(131).fill(3, 0).u32(0);
    w.u8(131).fill(3, 0).u32(0x01000000);
    prefixed(prefixed(w, "general"), "public.utf8-plain-text\tpublic.rtf");
    w.u8(132).fill(3, 0).u32(0x1234);
    prefixed(prefixed(w, "general"), "public.rtf");
    w.u8(133).fill(3, 0).u32(3);
    prefixed(prefixed(prefixed(w, "board"), "public.rtf"), "{rtf}");
    w.u8(133).fill(3, 0).u32(3);
    prefixed(prefixed(prefixed(w, ""), ""), "");
    w.u8(133).fill(3, 0).u32(3);
    prefixed(prefixed(w, "board"), std::string(RFBClient::kMaximumTextLength + 1, 't')).u32(0);
    w.u8(2);
    Apple m(w);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(m.process(), 0) << i;
    // Sequence 0 is the whole message (8 bytes): the next one is read from its start. The
    // sequence is handed on in wire order.
    const uint32_t sequence = *reinterpret_cast<const uint32_t*>("\x01\x00\x00\x00");
    EXPECT_EQ(m.apple->events,
              (std::vector<std::string>{"available 0 (null) (null)",
                                        "available " + std::to_string(sequence) +
                                            " general public.utf8-plain-text|public.rtf",
                                        "rich-request 4660 general public.rtf", "rich-data board public.rtf {rtf}",
                                        "rich-data (null) (null) (null)"}));
    ASSERT_EQ(m.process(), 0);
    EXPECT_EQ(m.apple->bells, 1);
}

// Every message cut at every byte ends with the read's code and reports nothing.
TEST(RFBClientAppleMessages, EveryMessageCutShortFails)
{
    Wire rich;
    rich.u8(131).fill(3, 0).u32(5);
    prefixed(prefixed(rich, "n"), "a\tb");
    Wire richRequest;
    richRequest.u8(132).fill(3, 0).u32(5);
    prefixed(prefixed(richRequest, "n"), "a");
    Wire richData;
    richData.u8(133).fill(3, 0).u32(5);
    prefixed(prefixed(prefixed(richData, "n"), "a"), "d");
    Wire encryption;
    encryption.update(1).rect(0, 0, 0, 0, 1103).u32(1).fill(32, 0);
    const std::vector<std::pair<const char*, Wire>> messages = {
        {"display info", displayInfo(1600, 1, 1024, 768)},
        {"display info 2", displayInfo2(0x42)},
        {"user info", userInfo(2, 2, "Di", 6, deflated("12345678"))},
        {"encryption info", encryption},
        {"misc status", miscStatus(5)},
        {"file request", fileRequest("/tmp")},
        {"clipboard response", clipboardResponse(6, 5, deflated("scrap"))},
        {"drag event", dragEvent(1, 4, deflated("drag"))},
        {"file copy", fileCopy(11, 4, 9, "abc")},
        {"rich available", rich},
        {"rich request", richRequest},
        {"rich data", richData},
    };
    for (const auto& [name, wire] : messages) {
        for (size_t cut = 1; cut < wire.bytes.size(); ++cut) {
            Wire part;
            part.bytes.assign(wire.bytes.begin(), wire.bytes.begin() + cut);
            Apple m(part);
            EXPECT_LT(m.process(), 0) << name << " cut at " << cut;
            EXPECT_TRUE(m.apple->displays.empty() && m.apple->userNames.empty()) << name << " cut at " << cut;
            for (const std::string& event : m.apple->events)
                EXPECT_EQ(event, "will") << name << " cut at " << cut;
        }
    }
}
