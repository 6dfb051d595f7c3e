// The update object: slow-path update, pointer and play-sound PDUs, the records' bounds, surface
// commands with frame acknowledgement, the handler lists, and capture files of surface commands
// that capinfos reads and that replay through the same handlers.

#include "RDP/update/RdpUpdateTestSupport.h"

#include "RDP/encoding/Pcap.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <memory>

namespace {

using halvane::test::rdp::addU16;
using halvane::test::rdp::addU32;
using halvane::test::rdp::bitmapUpdateBytes;
using halvane::test::rdp::frameMarkerBytes;
using halvane::test::rdp::surfaceBitsBytes;
using halvane::test::rdp::UpdateBytes;
using halvane::test::rdp::operator+;

class RdpUpdateObjectTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    template <class Reader> bool read(UpdateBytes bytes, Reader reader)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        return reader(update, s.get());
    }
    bool updatePdu(UpdateBytes bytes) { return read(bytes, update_process_update_pdu); }
    bool pointerPdu(UpdateBytes bytes) { return read(bytes, update_process_pointer_pdu); }
    int32_t surfaceCommands(UpdateBytes bytes)
    {
        return read(bytes, [&](rdpUpdate* u, wStream* s) { return update_recv_surfcmds(u, uint32_t(bytes.size()), s) == 0; })
                   ? 0
                   : -1;
    }
};

TEST_F(RdpUpdateObjectTest, BitmapUpdatesFireBetweenPaintBeginAndEnd)
{
    ASSERT_TRUE(updatePdu(bitmapUpdateBytes({{'a', 'b'}, {'c'}})));
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "bitmap ab c", "end"}));
}

TEST_F(RdpUpdateObjectTest, ManyRectanglesGrowTheArrayBeforeReading)
{
    UpdateBytes b;
    addU16(b, 1);
    addU16(b, 40000);
    EXPECT_FALSE(updatePdu(b)) << "no rectangles follow";
    EXPECT_EQ(update->last.bitmapUpdate.capacity, 80000u);
    EXPECT_EQ(update->last.bitmapUpdate.rectangles.size(), 80000u);
    EXPECT_EQ(events, std::vector<std::string>{"begin"}) << "a failed update ends without paint end";
}

TEST_F(RdpUpdateObjectTest, ARectangleWhoseDataRunsPastTheStreamFails)
{
    UpdateBytes b = bitmapUpdateBytes({{'a', 'b', 'c'}});
    b.pop_back();
    EXPECT_FALSE(updatePdu(b));
    UpdateBytes compressed = bitmapUpdateBytes({{}});
    compressed[2 + 2 + 14] = 1; // flags: compressed, with a compression header that is missing
    EXPECT_FALSE(updatePdu(compressed));
}

TEST_F(RdpUpdateObjectTest, PaletteOfThreeHundredColoursReadsTwoHundredFiftySix)
{
    UpdateBytes b;
    addU16(b, 2);
    addU16(b, 0);
    addU32(b, 300);
    for (int i = 0; i < 300; ++i)
        b = b + UpdateBytes{uint8_t(i), 0x22, 0x33};
    int fired = 0;
    update->onPalette.add([&](const rdpPalette&) { ++fired; });
    ASSERT_TRUE(updatePdu(b));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(update->last.palette.numberColors, 256u);
    EXPECT_EQ(update->last.palette.entries[255].red, 255);
    EXPECT_EQ(update->last.palette.entries[255].blue, 0x33);

    UpdateBytes shortPalette = {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3};
    EXPECT_FALSE(updatePdu(shortPalette)) << "two colours announced, one there";
    EXPECT_EQ(update->last.palette.numberColors, 256u) << "the stored palette stays";
}

TEST_F(RdpUpdateObjectTest, OrdersGoToTheOrderReaderAndTheFirstRejectionFailsThePdu)
{
    int calls = 0;
    update->dispatchOrder = [&](wStream*) { return ++calls < 2; };
    UpdateBytes b = {0, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_FALSE(updatePdu(b));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(events, std::vector<std::string>{"begin"});
}

TEST_F(RdpUpdateObjectTest, PointerPdus)
{
    UpdateBytes color = {6, 0, 0, 0};
    for (uint32_t v : {0u, 4u, 9u, 4u, 2u, 2u, 3u})
        addU16(color, v); // cache 0, hot spot (4, 9) on a 4 x 2 shape, masks of 2 and 3 bytes
    color = color + UpdateBytes{1, 2, 3, 4, 5};
    ASSERT_TRUE(pointerPdu(color));
    const rdpPointerColor& p = update->pointer.colorPointer;
    EXPECT_EQ(p.xPos, 0u) << "hot spot at the width is reset";
    EXPECT_EQ(p.yPos, 0u);
    EXPECT_EQ(p.xorMaskData, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(p.andMaskData, (std::vector<uint8_t>{4, 5}));

    EXPECT_TRUE(pointerPdu({3, 0, 0, 0, 10, 0, 20, 0}));
    EXPECT_TRUE(pointerPdu({1, 0, 0, 0, 0, 0x7F, 0, 0}));
    EXPECT_EQ(events, (std::vector<std::string>{"position 10,20", "system 32512"}));
    EXPECT_TRUE(pointerPdu({9, 0, 0, 0})) << "unknown types pass";

    struct Case {
        const char* name;
        UpdateBytes bytes;
    } shortOnes[] = {
        {"header", {3, 0, 0}},
        {"position", {3, 0, 0, 0, 1, 0}},
        {"system", {1, 0, 0, 0, 1}},
        {"cached", {7, 0, 0, 0, 1}},
        {"colour fields", {6, 0, 0, 0, 1, 2, 3}},
        {"colour mask", UpdateBytes(color.begin(), color.end() - 1)},
        {"new pointer", {8, 0, 0, 0, 32}},
    };
    for (const Case& c : shortOnes) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pointerPdu(c.bytes));
    }
}

TEST_F(RdpUpdateObjectTest, PlaySound)
{
    rdpPlaySound heard{};
    update->onPlaySound.add([&](const rdpPlaySound& sound) { heard = sound; });
    EXPECT_TRUE(read(UpdateBytes{0xE8, 3, 0, 0, 0x70, 1, 0, 0}, update_process_play_sound_pdu));
    EXPECT_EQ(heard.duration, 1000u);
    EXPECT_EQ(heard.frequency, 368u);
    EXPECT_FALSE(read(UpdateBytes{1, 2, 3, 4, 5, 6, 7}, update_process_play_sound_pdu));
}

TEST_F(RdpUpdateObjectTest, AListenerRegisteredTwiceIsCalledTwice)
{
    int calls = 0;
    auto listener = [&] { ++calls; };
    update->onDesktopResize.add(listener);
    update->onDesktopResize.add(listener);
    update->onDesktopResize.fire();
    EXPECT_EQ(calls, 2);
}

TEST_F(RdpUpdateObjectTest, FrameMarkersAreAcknowledgedOnlyWhenAgreed)
{
    struct Case {
        bool capability;
        uint32_t limit;
        uint16_t action;
        bool acknowledged;
    } cases[] = {{true, 2, 1, true}, {true, 2, 0, false}, {false, 2, 1, false}, {true, 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capability << " " << c.limit << " " << c.action);
        events.clear();
        seen[30] = c.capability;
        settings.unackedFrameLimit = c.limit;
        ASSERT_EQ(surfaceCommands(frameMarkerBytes(c.action, 77)), 0);
        EXPECT_EQ(events, c.acknowledged ? std::vector<std::string>{"ack 77"} : std::vector<std::string>{});
    }
}

TEST_F(RdpUpdateObjectTest, SurfaceCommandRuns)
{
    EXPECT_EQ(surfaceCommands(surfaceBitsBytes({'x', 'y'}) + surfaceBitsBytes({'z'}, 6)), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"bits 1 3 xy", "bits 6 3 z"}));
    EXPECT_EQ(surfaceCommands({1, 0}), 0) << "a run of two bytes does nothing";

    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(surfaceCommands({9, 0, 0, 0}), -1);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.update"), "Warning update_recv_surfcmds (118): unknown cmdType 0x9\n");
    UpdateBytes cut = surfaceBitsBytes({'a', 'b'});
    cut.pop_back();
    EXPECT_EQ(surfaceCommands(cut), -1) << "data past the run";
    EXPECT_EQ(surfaceCommands({4, 0, 1, 0}), -1) << "a short frame marker";
}

TEST_F(RdpUpdateObjectTest, RecordedSurfaceCommandsReadByCapinfosAndReplayed)
{
    HALVANE_REQUIRE_TOOL("capinfos");
    const std::string path = halvane::test::testHome() + "/surface.pcap";
    update->capture.surfaceCommandCapture = pcap_open(path.c_str(), true);
    ASSERT_TRUE(update->capture.surfaceCommandCapture);
    update->capture.dumpSurfaceCommands = true;
    ASSERT_EQ(surfaceCommands(surfaceBitsBytes({'p', 'q'}) + frameMarkerBytes(0, 5) + surfaceBitsBytes({'r'})), 0);
    pcap_close(update->capture.surfaceCommandCapture);
    update->capture.surfaceCommandCapture = nullptr;
    update->capture.dumpSurfaceCommands = false;
    const std::vector<std::string> live = events;

    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string info = halvane::test::runOnBytes("capinfos -c -M", bytes);
    const size_t line = info.find("Number of packets:");
    ASSERT_NE(line, std::string::npos) << info;
    std::string count = halvane::test::trimmed(info.substr(line + 18, info.find('\n', line) - line - 18));
    count.erase(0, count.find_first_not_of(' '));
    EXPECT_EQ(count, "3") << info;

    events.clear();
    ASSERT_TRUE(update_replay_capture(update, path.c_str()));
    std::vector<std::string> expected;
    for (const std::string& e : live)
        expected.insert(expected.end(), {"begin", e, "end"});
    expected.insert(expected.begin() + 3, {"begin", "end"}); // the frame marker's record fires nothing
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(update_replay_capture(update, (path + ".missing").c_str()));
}

} // namespace
