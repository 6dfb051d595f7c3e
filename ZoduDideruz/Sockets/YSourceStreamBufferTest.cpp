#include "ZoduDideruz/Sockets/YSourceStreamBuffer.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using halvane::test::QueuedTestSource;
using halvane::test::readSome;

TEST(YSourceStreamBuffer, HoldsBytesBackUntilTheThreshold)
{
    auto source = YMake<QueuedTestSource>();
    auto buffer = YMake<YSourceStreamBuffer>(source, 1000);
    buffer->setThreshold(100);
    source->push(std::string(60, 'a'));
    YResult result = 0;
    EXPECT_EQ(readSome(buffer, 200, &result), "");
    EXPECT_EQ(result, -102);
    EXPECT_EQ(buffer->waitForBytes(0), -102);
    source->push(std::string(40, 'b'));
    EXPECT_EQ(buffer->waitForBytes(0), 0);
    EXPECT_EQ(readSome(buffer, 200, &result), std::string(60, 'a') + std::string(40, 'b'));
    EXPECT_EQ(result, 0);
}

TEST(YSourceStreamBuffer, DeliversWhatItHoldsBeforeTheEnd)
{
    auto source = YMake<QueuedTestSource>();
    auto buffer = YMake<YSourceStreamBuffer>(source, 64);
    buffer->setThreshold(10);
    source->push("tail");
    source->end();
    EXPECT_EQ(buffer->waitForBytes(0), 0);
    YResult result = 0;
    EXPECT_EQ(readSome(buffer, 2, &result), "ta");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readSome(buffer, 10, &result), "il");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readSome(buffer, 10, &result), "");
    EXPECT_EQ(result, -103);
    EXPECT_EQ(buffer->waitForBytes(0), -103);

    // readFully comes to the end with every byte instead of waiting for more.
    auto other = YMake<QueuedTestSource>();
    auto reader = YMake<YSourceStreamBuffer>(other, 8);
    other->push("0123456789abc");
    other->end(kYResultSocketResetByPeer);
    char bytes[32] = {};
    uint64_t count = 0;
    EXPECT_EQ(reader->readFully(bytes, 13, &count), 0);
    EXPECT_EQ(std::string(bytes, count), "0123456789abc");
    // Failures other than the end pass through.
    EXPECT_EQ(reader->read(bytes, 1, &count), kYResultSocketResetByPeer);
}

TEST(YSourceStreamBuffer, ThresholdOneReadsAheadInLargePieces)
{
    auto source = YMake<QueuedTestSource>();
    auto buffer = YMake<YSourceStreamBuffer>(source, 4096);
    std::string wire;
    for (int i = 0; i < 3000; ++i)
        wire += char('a' + i % 26);
    source->push(wire);
    std::string out;
    for (;;) {
        char byte = 0;
        uint64_t count = 0;
        if (buffer->read(&byte, 1, &count) != 0 || count == 0) break;
        out += byte;
    }
    EXPECT_EQ(out, wire);
    EXPECT_EQ(source->largestRead(), 4096u);
}

} // namespace
