// The session's picture settings: the encodings list and the two depths an entry asks for, and
// live settings against x11vnc (queued, applied by the loop, only the last of several, a name
// change that sends nothing, an encodings change, and 16 and 32 bits switched while the picture
// keeps equal to the screen).

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnectionInputTestSupport.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Checks how an entry's picture settings become an encodings list and two pixel depths, first as
// plain computations on entries built from a URL or a dictionary, then in a running session. The
// live test hands changed copies of the settings to the connection, waits for the recorder to
// count them as applied, and reads the log to learn what was sent. The picture itself is judged by
// comparing the framebuffer with a screenshot, under the layer's lock and then the framebuffer's.
// Both are filled while the test runs, so those comparisons are repeated up to a deadline.
constexpr int32_t kClipboardEncoding = static_cast<int32_t>(0xC0A1E5CEu);

// Builds the entry through the URL parser, so it starts with what a bare VNC address gives. The
// result is null when the parsed settings do not cast to RFBSettings, and adjust is then not
// called; callers check the entry first.
YSmartPtr<RFBSettings> entryFor(const std::function<void(RFBSettings*)>& adjust)
{
    YSmartPtr<YError> error;
    YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
        YURL::URLWithString(ystr("vnc://127.0.0.1:5900").get()).get(), &error, nullptr, nullptr);
    YSmartPtr<RFBSettings> entry = YCast<RFBSettings>(settings.get());
    if (entry && adjust) adjust(entry.get());
    return entry;
}

// Each element is itself an array of two, the encoding's name and whether it is enabled. Order
// matters, since the session's list follows it.
YSmartPtr<YArray> encodingPairs(std::initializer_list<std::pair<const char*, bool>> pairs)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const auto& [name, enabled] : pairs)
        list->addObject(
            YArray::arrayWithObjects({ystr(name).get(), YNumber::numberWithBool(enabled).get()}).get());
    return list;
}

// The returned function keeps the level as a bare pointer, so pass a string that outlives it, such
// as a literal. The default of 16 bits differs from the 32 expected for the two highest levels,
// which shows that the level and not the preferred depth decides there.
std::function<void(RFBSettings*)> apple(const char* level, bool bitmap, bool position, int32_t bpp = 16)
{
    return [=](RFBSettings* entry) {
        entry->setServerType(ystr("apple").get());
        entry->setAppleQualityLevel(ystr(level).get());
        entry->setWantsCursorBitmap(bitmap);
        entry->setWantsCursorPosition(position);
        entry->setPreferredBpp(YNumber::numberWithInt(bpp).get());
    };
}

// Pixels of the framebuffer that differ from the screen reduced to the framebuffer's format.
int64_t differences(HVGLFrameBufferLayer* layer, const RGBImage& screen)
{
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    // The decoders write under the framebuffer's own lock, which comes after the layer's.
    std::unique_lock<YMutexInline> pixels(framebuffer->lock());
    const bool wide = YBitmapBytesPerPixel(framebuffer->pixelFormat()) == 4;
    YIntSize size = framebuffer->size();
    // A size mismatch gives -1, which callers comparing with 0 take as a difference. It also keeps
    // the loop from running, so the screenshot is never read outside its bounds.
    int64_t count = (size.width != screen.width || size.height != screen.height) ? -1 : 0;
    for (int64_t y = 0; count >= 0 && y < size.height; ++y) {
        // Rows are stepped by rowBytes and not by width times pixel size, as a row may be padded.
        const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
        for (int64_t x = 0; x < size.width; ++x) {
            const uint32_t rgb = screen.at(x, y);
            if (wide) {
                const uint8_t* p = row + x * 4;
                // Bytes lie in memory as blue, green, red; the fourth is left out of the
                // comparison because a screenshot pixel has no counterpart for it.
                if (((uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0]) != rgb) ++count;
            } else {
                uint16_t p = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
                // Reduces 8 bits a channel to 5, 6 and 5 by dropping the low bits, with no
                // rounding. For 0xFF8040 red gives 31, green 32 and blue 8, so the pixel wanted is
                // 0xFC08.
                uint16_t want =
                    uint16_t(((rgb >> 19) << 11) | (((rgb >> 10) & 63) << 5) | ((rgb & 0xFF) >> 3));
                if (p != want) ++count;
            }
        }
    }
    // Released by hand so that the locks go in the reverse order of taking; left to the
    // destructor, this one would outlast the layer's.
    pixels.unlock();
    layer->unlock();
    return count;
}

// The screen as the display shows it now, and a bounded wait until the framebuffer equals it.
bool showsScreen(VNCTestDisplay& display, InputSession& session)
{
    // The screenshot is taken once, before the wait, so the display must not be drawn on until
    // this returns.
    RGBImage screen = display.screenshot();
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (differences(layer.get(), screen) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Compares once more after the loop, so a picture completed during the last sleep still
    // counts.
    return differences(layer.get(), screen) == 0;
}

int32_t framebufferBytesPerPixel(InputSession& session)
{
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    int32_t bytes = 0;
    {
        // The inner scope ends the framebuffer's lock before the layer is unlocked.
        std::lock_guard<YMutexInline> pixels(framebuffer->lock());
        bytes = static_cast<int32_t>(YBitmapBytesPerPixel(framebuffer->pixelFormat()));
    }
    layer->unlock();
    return bytes;
}

// A bounded wait until the framebuffer's pixels have that many bytes.
bool reachesBytesPerPixel(InputSession& session, int32_t bytes)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (framebufferBytesPerPixel(session) != bytes && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return framebufferBytesPerPixel(session) == bytes;
}

// Counts records that contain the text, not occurrences within one record. The capture is not
// emptied between steps, so callers compare with a count taken earlier.
int64_t countLogs(const LogCapture& logs, const std::string& text)
{
    int64_t count = 0;
    for (const LogRecord& record : logs.records())
        if (record.message.find(text) != std::string::npos) ++count;
    return count;
}

} // namespace

TEST(RFBConnectionLiveSettings, EncodingsAndDepthsOfAnEntry)
{
    struct Case {
        const char* name;
        std::function<void(RFBSettings*)> adjust;
        bool clipboard;
        std::vector<int32_t> encodings;
        int32_t serverDepth;
        int32_t framebufferDepth;
    };
    // Preferred depth and level are set against each other on purpose: "high" with 16 preferred
    // still gives 32, and "medium" with 32 preferred still gives 16. Only the unknown level falls
    // back to the preferred depth, and its encodings list is empty.
    const std::vector<Case> cases = {
        {"apple high with both cursors and clipboard",
         apple("apple.qualityLevelHigh", true, true),
         true,
         {1011, 1002, 6, 16, 1104, 1100, -239, kClipboardEncoding},
         32,
         32},
        {"apple highest", apple("apple.qualityLevelHighest", false, false), false, {6, 16, 1011}, 32, 32},
        {"apple medium", apple("apple.qualityLevelMedium", false, false, 32), false, {6, 16}, 16, 16},
        {"apple grey with cursor shapes",
         apple("apple.qualityLevelGrayscale", true, false),
         false,
         {1001, 6, 1104, -239},
         16,
         16},
        {"apple black and white with positions",
         apple("apple.qualityLevelBlackAndWhite", false, true),
         false,
         {1000, 6, 1100},
         16,
         16},
        {"apple unknown level: the preferred depth",
         apple("apple.qualityLevelVivid", false, false, 32),
         false,
         {},
         32,
         32},
        {"generic: the enabled encodings in order",
         [](RFBSettings* entry) {
             // The disabled Hextile stands between two enabled names: its 5 must be missing while
             // 16 and 7 keep the entry's order.
             entry->setPreferredEncodings(
                 encodingPairs({{"ZRLE", true}, {"Hextile", false}, {"Tight", true}}).get());
             entry->setWantsCursorBitmap(true);
             entry->setWantsCursorPosition(true);
             entry->setPreferredBpp(YNumber::numberWithInt(32).get());
         },
         true,
         {16, 7, -232, -224, -223, -239, kClipboardEncoding},
         32,
         32},
        {"generic at 8 bits decodes into 16",
         [](RFBSettings* entry) {
             entry->setPreferredEncodings(encodingPairs({{"Hextile", true}}).get());
             entry->setWantsCursorBitmap(false);
             entry->setWantsCursorPosition(false);
             // Here the two depths part: the server is asked for 8 bits while the framebuffer
             // holds 16. The encodings also show that -224 and -223 are listed even with both
             // cursor wishes off.
             entry->setPreferredBpp(YNumber::numberWithInt(8).get());
         },
         false,
         {5, -224, -223},
         8,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<RFBSettings> entry = entryFor(c.adjust);
        ASSERT_TRUE(entry);
        EXPECT_EQ(RFBConnection::encodingsFor(entry.get(), c.clipboard), c.encodings);
        EXPECT_EQ(RFBConnection::serverPixelDepthFor(entry.get()), c.serverDepth);
        EXPECT_EQ(RFBConnection::framebufferDepthFor(entry.get()), c.framebufferDepth);
    }
}

TEST(RFBConnectionLiveSettings, StoredDepthOf24DecodesInto16)
{
    // A depth SetPixelFormat cannot carry, as a stored entry may hold it: it goes out as 16.
    YSmartPtr<YMutableDictionary> stored = YMutableDictionary::dictionary();
    // Goes through the stored form because the 24 has to come in as saved data. The entry itself
    // keeps 24, as asserted below; only the two depth functions turn it into 16.
    stored->setObjectForKey(ystr("connectionTypeVNC").get(), ystr("connectionType").get());
    stored->setObjectForKey(YNumber::numberWithInt(24).get(), ystr("generic.preferredBpp").get());
    YSmartPtr<RFBSettings> entry =
        YCast<RFBSettings>(RFBServerSettings::settingsWithDictionary(stored.get(), nullptr, true).get());
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->preferredBppValue(), 24);
    EXPECT_EQ(RFBConnection::framebufferDepthFor(entry.get()), 16);
    EXPECT_EQ(RFBConnection::serverPixelDepthFor(entry.get()), 16);
}

TEST(RFBConnectionLiveSettings, LiveChangesAgainstX11vnc)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
        HALVANE_REQUIRE_TOOL(tool);
    VNCTestDisplay display;
    ASSERT_TRUE(display.start({})) << display.error();
    ASSERT_TRUE(display.drawPattern(1));
    LogCapture logs;
    InputSession session(display.port(), [](RFBSettings* entry) {
        entry->setServerType(ystr("x11vnc").get());
        entry->setPreferredBpp(YNumber::numberWithInt(16).get());
    });
    ASSERT_TRUE(session.startAndShow());
    ASSERT_TRUE(showsScreen(display, session));
    // A baseline, since the log has been gathered from before the session started and may already
    // hold this message.
    const int64_t encodingsSent = countLogs(logs, "applyEncodingsChange(): encodings changed to");

    // Two changes while the loop is held: the second is what waits, and all that is applied.
    session.connection->pause();
    // The loop must have stopped before anything is handed over; otherwise it could apply the
    // first change before the second arrives.
    ASSERT_TRUE(session.waitForState(RFBConnection::kStatePaused));
    YSmartPtr<RFBSettings> first = session.copy();
    first->setName(ystr("first").get());
    first->setPreferredBpp(YNumber::numberWithInt(32).get());
    session.connection->applyLiveSettings(first.get());
    YSmartPtr<RFBSettings> second = session.copy();
    // A copy already shows settings that are handed over but not applied, so a second edit builds
    // on the first instead of losing it.
    EXPECT_TRUE(second->name()->isEqualToString(ystr("first").get()));
    second->setName(ystr("second").get());
    // The copy carries the first change's 32 bits, so 16 has to be set again. What waits then
    // differs from the running settings by its name alone.
    second->setPreferredBpp(YNumber::numberWithInt(16).get());
    session.connection->applyLiveSettings(second.get());
    EXPECT_TRUE(session.copy()->name()->isEqualToString(ystr("second").get()));
    // Handing over does not report anything by itself; the recorder's count rises once the loop
    // has applied the settings.
    EXPECT_EQ(session.recorder->settingsCount(), 0);
    ASSERT_EQ(session.connection->resume(), 0);
    ASSERT_TRUE(session.recorder->waitUntil([&] { return session.recorder->settingsCount() == 1; }));
    EXPECT_TRUE(session.copy()->name()->isEqualToString(ystr("second").get()));
    // Only the name changed in the end: nothing went to the server.
    EXPECT_EQ(countLogs(logs, "serverbpp changed"), 0);
    EXPECT_EQ(countLogs(logs, "applyEncodingsChange(): encodings changed to"), encodingsSent);
    EXPECT_EQ(framebufferBytesPerPixel(session), 2);

    // A new encodings list is sent and followed by a full update.
    const int64_t fullUpdates = countLogs(logs, "full update requested");
    YSmartPtr<RFBSettings> hextile = session.copy();
    hextile->setPreferredEncodings(encodingPairs({{"Hextile", true}}).get());
    session.connection->applyLiveSettings(hextile.get());
    ASSERT_TRUE(session.recorder->waitUntil([&] { return session.recorder->settingsCount() == 2; }));
    // The list must begin with 5, Hextile's number; the comma allows for the entries that follow
    // it.
    EXPECT_TRUE(logs.contains("RFBConnection", kYLogLevelDebug, "encodings changed to (5, "));
    ASSERT_TRUE(display.drawPattern(2));
    EXPECT_TRUE(showsScreen(display, session));
    EXPECT_GT(countLogs(logs, "full update requested"), fullUpdates);

    // 32 bits and back to 16: SetPixelFormat, the framebuffer's own format, and the picture. The
    // new format waits for the answer to the update request on its way, which x11vnc gives once
    // its screen changed.
    for (int32_t bpp : {32, 16}) {
        SCOPED_TRACE(bpp);
        // Read anew in each round, so the wait is for this round's change and not for an earlier
        // one.
        const int32_t count = session.recorder->settingsCount();
        YSmartPtr<RFBSettings> depth = session.copy();
        depth->setPreferredBpp(YNumber::numberWithInt(bpp).get());
        session.connection->applyLiveSettings(depth.get());
        ASSERT_TRUE(
            session.recorder->waitUntil([&] { return session.recorder->settingsCount() == count + 1; }));
        EXPECT_TRUE(logs.contains("RFBConnection", kYLogLevelDebug,
                                  "serverbpp changed to " + std::to_string(bpp) + "."));
        // The two rounds use different patterns, so the screen really changes each time. With an
        // unchanged screen the pending request could stay unanswered and the new format would be
        // held back.
        ASSERT_TRUE(display.drawPattern(bpp == 32 ? 3 : 4));
        // Checked before the picture, because the comparison accepts either pixel size:
        // showsScreen alone would also pass with the framebuffer still in its old format.
        EXPECT_TRUE(reachesBytesPerPixel(session, bpp / 8));
        EXPECT_TRUE(showsScreen(display, session));
    }
    EXPECT_EQ(session.recorder->errorCount(), 0);
    // The captured log is printed only for a failed run, where it shows which step was not
    // reached.
    if (HasFailure())
        for (const LogRecord& record : logs.records())
            std::fprintf(stderr, "log: %s\n", record.message.c_str());
}
