#include "ZoduDideruz/Sockets/YSourceStreamDoubler.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"
#include "ZoduDideruz/Sockets/YDoublerInputStream.h"

#include "RizuDuvadudova/YTime.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using halvane::test::QueuedTestSource;
using halvane::test::readSome;

TEST(YSourceStreamDoubler, TheSecondStreamGetsWhatTheFirstRead)
{
    auto source = YMake<QueuedTestSource>();
    auto doubler = YMake<YSourceStreamDoubler>(source);
    auto second = doubler->doubleStream();
    source->push("0123456789rest");
    YResult result = 0;
    EXPECT_EQ(readSome(doubler, 10, &result), "0123456789");
    EXPECT_EQ(doubler->hasCopy(), 0);
    EXPECT_EQ(second->waitForBytes(1), 0);
    EXPECT_EQ(readSome(second, 100, &result), "0123456789");
    EXPECT_EQ(readSome(second, 100, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(second->waitForBytes(1), -102);
    EXPECT_EQ(doubler->hasCopy(), -1);

    // Failures pass through and copy nothing.
    source->end(kYResultSocketResetByPeer);
    EXPECT_EQ(readSome(doubler, 100, &result), "rest");
    EXPECT_EQ(readSome(doubler, 100, &result), "");
    EXPECT_EQ(result, kYResultSocketResetByPeer);
    EXPECT_EQ(readSome(second, 100, &result), "rest");
}

TEST(YSourceStreamDoubler, TwoThreadsSeeTheSameBytesInOrder)
{
    auto source = YMake<QueuedTestSource>();
    auto doubler = YMake<YSourceStreamDoubler>(source);
    auto second = doubler->doubleStream();
    std::string wire;
    for (int i = 0; i < 300000; ++i)
        wire += char(i * 7 % 251);
    source->push(wire);
    source->end();
    std::string first, copy;
    std::thread reader([&] {
        char piece[777];
        uint64_t count = 0;
        while (doubler->read(piece, sizeof piece, &count) == 0)
            first.append(piece, count);
    });
    const uint64_t start = YMonotonicMicroseconds();
    while (copy.size() < wire.size() && YMonotonicMicroseconds() - start < 10000000) {
        char piece[1000];
        uint64_t count = 0;
        ASSERT_EQ(second->read(piece, sizeof piece, &count), 0);
        if (count == 0) std::this_thread::yield();
        copy.append(piece, count);
    }
    reader.join();
    EXPECT_TRUE(first == wire);
    EXPECT_TRUE(copy == wire);
}

TEST(YSourceStreamDoubler, AFullCopyStopsTheDoublerUntilTheSecondStreamReads)
{
    auto source = YMake<QueuedTestSource>();
    auto doubler = YMake<YSourceStreamDoubler>(source);
    auto second = doubler->doubleStream();
    const uint64_t cap = YSourceStreamDoubler::kMaximumCopy;
    source->push(std::string(cap + 10, 'c'));
    std::string sink(cap + 10, '\0');
    uint64_t count = 0;
    ASSERT_EQ(doubler->read(sink.data(), sink.size(), &count), 0);
    EXPECT_EQ(count, cap);
    EXPECT_EQ(doubler->read(sink.data(), 10, &count), kYResultBufferFull);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(second->read(sink.data(), 4, &count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(doubler->read(sink.data(), 10, &count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(source->left(), std::string(6, 'c'));
}

} // namespace
