/*
 * Exercises the one-shot event through its descriptor as well as its own calls, since a run loop
 * watches the descriptor. The cases cover repeated signals, casts, waits ended by another thread
 * or by time, and a handle used before it is opened.
 */
#include "RizuDuvadudova/YWaitHandle.h"
#include "RizuDuvadudova/Platform/Linux/YWaitHandlePosix.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>

namespace {

// FIONREAD reports the unread bytes without taking them. The count starts at -1 so that a failed
// ioctl cannot pass for an empty descriptor.
int bytesWaiting(int descriptor)
{
    int count = -1;
    ioctl(descriptor, FIONREAD, &count);
    return count;
}

} // namespace

TEST(YWaitHandle, HoldsOneByteHoweverOftenSignalled)
{
    auto handle = YWaitHandle::waitHandle();
    ASSERT_TRUE(handle);
    int descriptor = handle->readDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(bytesWaiting(descriptor), 0);
    EXPECT_EQ(handle->wait(0), -2);

    handle->signal();
    handle->signal();
    handle->signal();
    EXPECT_EQ(bytesWaiting(descriptor), 1);
    EXPECT_EQ(handle->wait(0), 0);
    EXPECT_EQ(handle->wait(0), 0); // waiting does not consume the signal

    handle->reset();
    EXPECT_EQ(bytesWaiting(descriptor), 0);
    EXPECT_EQ(handle->wait(0), -2);
    handle->reset(); // not signalled: nothing to read, must not block
    handle->signal();
    EXPECT_EQ(bytesWaiting(descriptor), 1);
}

TEST(YWaitHandle, DescriptorIsWhatARunLoopWatches)
{
    auto handle = YWaitHandle::waitHandle();
    ASSERT_TRUE(handle);
    auto* source = static_cast<MRunLoopSourceNative*>(handle->cast(MRunLoopSourceNative::kClassName));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(handle->cast(MRunLoopSource::kClassName), static_cast<void*>(source));
    EXPECT_EQ(handle->cast(YWaitHandlePosix::kClassName), handle.get());
    EXPECT_EQ(handle->cast(YWaitHandle::kClassName), handle.get());
    EXPECT_EQ(source->nativeDescriptor(), handle->readDescriptor());
    EXPECT_EQ(source->object(), handle.get());

    pollfd entry{source->nativeDescriptor(), POLLIN, 0};
    // A timeout of 0 makes poll look without waiting: no entry is ready before the signal, one
    // after it.
    EXPECT_EQ(poll(&entry, 1, 0), 0);
    handle->signal();
    EXPECT_EQ(poll(&entry, 1, 0), 1);
    EXPECT_TRUE(entry.revents & POLLIN);
}

TEST(YWaitHandle, WaitEndsWhenAnotherThreadSignals)
{
    auto handle = YWaitHandle::waitHandle();
    ASSERT_TRUE(handle);
    // Either order works: the signal stays set until a reset, so a thread that signals before the
    // wait begins still ends it.
    std::thread signaller([&] { handle->signal(); });
    EXPECT_EQ(handle->wait(-1), 0);
    signaller.join();
}

TEST(YWaitHandle, TimedWaitGivesTimeout)
{
    auto handle = YWaitHandle::waitHandle();
    ASSERT_TRUE(handle);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(handle->wait(0.02), -2);
    // Only the lower bound is checked, because a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(YWaitHandle, UnopenedHandleFailsInsteadOfWaitingForever)
{
    // YMake skips the open() that waitHandle() performs, so there is no descriptor yet and even an
    // unlimited wait must return an error at once.
    auto handle = YMake<YWaitHandlePosix>();
    EXPECT_EQ(handle->readDescriptor(), -1);
    EXPECT_EQ(handle->wait(-1), -1);
    handle->signal(); // no descriptor: nothing to write, nothing breaks
    EXPECT_EQ(handle->open(), 0);
    EXPECT_GE(handle->readDescriptor(), 0);
    EXPECT_EQ(handle->wait(0), -2);
}
