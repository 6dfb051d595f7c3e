#include "Engine/HVP/Client/HVPClientModule.h"

#include "Engine/HVP/Client/HVPClientImpl.h"
#include "Engine/HVP/HVPTestStreams.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Records every message and report; a message starting with 0xFF is refused with -1.
class HVPClientModuleTestChannel : public HVPClientModule {
public:
    std::vector<std::string> seen;
    std::string opened;

    int64_t limit = kMessageLimit;

    HVPClientModuleTestChannel() { errorCallback.addSynchronous(this, &HVPClientModuleTestChannel::onError); }
    int64_t messageLimit() const override { return limit; }
    size_t bufferCapacity()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        return receiveBuffer_.capacity();
    }
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override
    {
        seen.push_back(length ? halvane::test::hex(bytes, length) : (bytes ? "empty with bytes" : "empty"));
        return length && bytes[0] == 0xFF ? kYResultFail : kYResultOK;
    }
    void channelOpened(HVPTransportDest*, uint64_t channel, int64_t result) override
    {
        opened = std::to_string(channel) + " " + std::to_string(result);
    }
    void channelClosed() override {}
    void onError(HVPClientModule*, int32_t code, YString* text) { seen.push_back("error " + std::to_string(code) + " " + YUTF8OrEmpty(text)); }
};

std::vector<uint8_t> HVPClientModuleTestMessages(const std::vector<std::vector<uint8_t>>& messages)
{
    YWriteByteBuffer out;
    for (const auto& message : messages) {
        out.writeVarInt(static_cast<int64_t>(message.size()));
        out.writeBytes(message.data(), message.size());
    }
    return std::vector<uint8_t>(out.bytes(), out.bytes() + out.length());
}

std::string HVPClientModuleTestWrites(HVPTestOutput* output)
{
    std::string text;
    for (const auto& write : output->writes()) text += halvane::test::hex(write.data(), write.size());
    return text;
}

} // namespace

// Modules on one source get channels 1 and 2 and announce them by name; without a destination a
// number is still taken and the record registered, but nothing is written; closing announces the
// close and drops the record.
TEST(HVPClientModule, OpensAndClosesChannelsByName)
{
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>();
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    dest->replaceOutputStream(output.get(), false);
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(dest.get());
    YSmartPtr<HVPClientModuleTestChannel> input = YMake<HVPClientModuleTestChannel>();
    YSmartPtr<HVPClientModuleTestChannel> clipboard = YMake<HVPClientModuleTestChannel>();
    int64_t first = 0, second = 0;
    EXPECT_EQ(input->openChannel(source.get(), dest.get(), YData::dataWithBytes("INPUT", 5).get(), &first), 0);
    EXPECT_EQ(clipboard->openChannel(source.get(), dest.get(), YData::dataWithBytes("CLIPBOARD", 9).get(), &second), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(clipboard->channelNumber(), 2);
    // Legacy frames: type 50, body length, varint channel, counted name.
    ASSERT_TRUE(output->waitFor([](int, uint64_t total) { return total >= 26; }));
    EXPECT_EQ(HVPClientModuleTestWrites(output.get()), "32000700020a494e505554" "32000b000412434c4950424f415244");
    ASSERT_TRUE(source->channelInfo(1));
    EXPECT_EQ(source->channelInfo(1)->handler.get(), static_cast<MHVPTransportCallback*>(input.get()));

    YSmartPtr<HVPClientModuleTestChannel> printer = YMake<HVPClientModuleTestChannel>();
    int64_t third = 0;
    EXPECT_EQ(printer->openChannel(source.get(), nullptr, YData::dataWithBytes("PRINTER", 7).get(), &third), 0);
    EXPECT_EQ(third, 3);
    EXPECT_TRUE(source->channelInfo(3));

    EXPECT_EQ(input->closeChannel(first), 0);
    ASSERT_TRUE(output->waitFor([](int, uint64_t total) { return total >= 31; }));
    // Nothing for the channel without destination came between the opens and the close.
    EXPECT_EQ(HVPClientModuleTestWrites(output.get()), "32000700020a494e505554" "32000b000412434c4950424f415244" "3400010002");
    EXPECT_FALSE(source->channelInfo(1));
    EXPECT_EQ(input->channelNumber(), 1);
    dest->cancel();
}

// Two messages (one with a two-byte length) split at every byte position, the length varints
// included, each arrive once and in order; a zero-length message comes with no bytes.
TEST(HVPClientModule, CutsMessagesHoweverTheDataIsSplit)
{
    const std::vector<uint8_t> longMessage = halvane::test::patternBytes(200, 3);
    const std::vector<uint8_t> stream = HVPClientModuleTestMessages({longMessage, {0x61, 0x62, 0x63}, {}});
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        YSmartPtr<HVPClientModuleTestChannel> module = YMake<HVPClientModuleTestChannel>();
        module->transportData(1, stream.data(), split);
        module->transportData(1, stream.data() + split, stream.size() - split);
        EXPECT_EQ(module->seen, std::vector<std::string>({halvane::test::hex(longMessage.data(), 200), "616263", "empty"}));
    }
}

// A refused message is reported once and dropped; the messages after it, in the same piece of
// data and in later ones, are handled once each.
TEST(HVPClientModule, RefusedMessageIsReportedOnceAndDropped)
{
    YSmartPtr<HVPClientModuleTestChannel> module = YMake<HVPClientModuleTestChannel>();
    const std::vector<uint8_t> first = HVPClientModuleTestMessages({{0x01}, {0xFF, 0x02}, {0x03}});
    module->transportData(1, first.data(), first.size());
    const std::vector<uint8_t> second = HVPClientModuleTestMessages({{0x04}});
    module->transportData(1, second.data(), second.size());
    EXPECT_EQ(module->seen, std::vector<std::string>({"01", "ff02", "error -1 decoding message fail", "03", "04"}));
}

// A length that cannot be read (eleven bytes with the high bit), a negative one, or one above
// 128 MiB or the channel's own limit loses the message boundaries: one report (saying how long
// the message was), and the channel takes no more data.
TEST(HVPClientModule, UnreadableLengthStopsTheChannel)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t code;
        const char* text = "decoding message fail";
        int64_t limit = HVPClientModule::kMessageLimit;
    };
    YWriteByteBuffer tooLong;
    tooLong.writeVarInt(HVPClientModule::kMessageLimit + 1);
    YWriteByteBuffer negative;
    negative.writeVarInt(-1);
    const std::vector<Case> cases = {
        {"eleven bytes", std::vector<uint8_t>(11, 0xFF), -4},
        {"above 128 MiB", std::vector<uint8_t>(tooLong.bytes(), tooLong.bytes() + tooLong.length()), -4,
         "a channel message of 134217729 bytes is above the 134217728 this channel takes"},
        {"negative", std::vector<uint8_t>(negative.bytes(), negative.bytes() + negative.length()), -4},
        {"above the channel's own limit", HVPClientModuleTestMessages({std::vector<uint8_t>(101, 0x07)}), -4,
         "a channel message of 101 bytes is above the 100 this channel takes", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVPClientModuleTestChannel> module = YMake<HVPClientModuleTestChannel>();
        module->limit = c.limit;
        module->transportData(1, c.bytes.data(), c.bytes.size());
        const std::vector<uint8_t> later = HVPClientModuleTestMessages({{0x05}});
        module->transportData(1, later.data(), later.size());
        EXPECT_EQ(module->seen, std::vector<std::string>({"error " + std::to_string(c.code) + " " + c.text}));
    }
}

// A long message arriving in pieces is gathered in room of its own size, and that room goes
// once the message is handled.
TEST(HVPClientModule, ALongMessageIsHeldOnce)
{
    YSmartPtr<HVPClientModuleTestChannel> module = YMake<HVPClientModuleTestChannel>();
    const std::vector<uint8_t> stream = HVPClientModuleTestMessages({halvane::test::patternBytes(3 << 20, 5)});
    const size_t piece = 64 * 1024;
    for (size_t at = 0; at + piece < stream.size(); at += piece) {
        module->transportData(1, stream.data() + at, piece);
        EXPECT_LE(module->bufferCapacity(), stream.size()) << at;
    }
    const size_t rest = stream.size() % piece ? stream.size() % piece : piece;
    module->transportData(1, stream.data() + stream.size() - rest, rest);
    EXPECT_EQ(module->seen.size(), 1u);
    EXPECT_LE(module->bufferCapacity(), HVPClientModule::kKeptBufferCapacity);
}

// The client core hands an open confirmation of a registered channel to its module.
TEST(HVPClientModule, OpenConfirmationReachesTheModule)
{
    YSmartPtr<HVPClientImpl> client = YMake<HVPClientImpl>();
    YSmartPtr<YData> none = YData::dataWithBytes(nullptr, 0);
    client->setStreams(YDataInputStream::inputStreamWithData(none.get()).get(),
                       YMake<YDataOutputStream>(YMutableData::data().get()).get(), nullptr);
    client->connectAsync(101, nullptr);
    client->setStateForTesting(HVPClientImpl::kRunning);
    YSmartPtr<HVPClientModuleTestChannel> module = YMake<HVPClientModuleTestChannel>();
    int64_t channel = 0;
    module->openChannel(client->transportSource().get(), client->transportDestination().get(), YData::dataWithBytes("INPUT", 5).get(), &channel);
    const uint8_t confirm[] = {static_cast<uint8_t>(channel * 2), 0x00};
    client->handleMessage(kHVPCOpenConfirm, confirm, sizeof confirm);
    EXPECT_EQ(module->opened, "1 0");
    client->cancel();
}
