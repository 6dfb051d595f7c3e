// File handles over real files, pipes, FIFOs and /dev/full.

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using halvane::test::testHome;

YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

TEST(YFileHandle, WritesSeeksAndReadsARealFile)
{
    YSmartPtr<YString> path = str(testHome() + "/f");
    YSmartPtr<YFileHandlePosix> out = YFileHandlePosix::fileHandleForWritingAtPath(path.get());
    ASSERT_TRUE(out);
    uint64_t count = 0;
    EXPECT_EQ(out->writeData("hello world", 11, &count), 0);
    EXPECT_EQ(count, 11u);
    EXPECT_EQ(out->synchronizeFile(), 0);
    EXPECT_EQ(out->offsetInFile(), 11);
    out = nullptr;
    struct stat info {};
    ASSERT_EQ(::stat(path->UTF8String(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~0022u);

    YSmartPtr<YFileHandle> in;
    ASSERT_EQ(YFileHandlePosix::fileHandleForReading(path.get(), in), 0);
    EXPECT_NE(in->cast(MRunLoopSourceNative::kClassName), nullptr);
    EXPECT_EQ(in->nativeDescriptor(), in->fileDescriptor());
    EXPECT_EQ(in->seekToFileOffset(6), 0);
    YSmartPtr<YMutableData> rest = in->readDataToEndOfFile();
    ASSERT_TRUE(rest);
    EXPECT_EQ(std::string(static_cast<const char*>(rest->bytes()), rest->length()), "world");
    // At the end: no data rather than empty data, and a read is the end of file.
    EXPECT_FALSE(in->readDataToEndOfFile());
    char byte;
    EXPECT_EQ(in->readData(&byte, 1, &count), -103);
    EXPECT_EQ(in->seekToEndOfFile(), 11);

    YSmartPtr<YFileHandlePosix> append = YFileHandlePosix::fileHandleForAppendingAtPath(path.get());
    ASSERT_TRUE(append);
    EXPECT_EQ(append->writeData("!", 1, nullptr), 0);
    EXPECT_EQ(append->seekToEndOfFile(), 12);
}

TEST(YFileHandle, FailedOpensAndClosedHandles)
{
    YSmartPtr<YString> missing = str(testHome() + "/none/f");
    EXPECT_FALSE(YFileHandlePosix::fileHandleForReadingAtPath(missing.get()));
    EXPECT_FALSE(YFileHandlePosix::fileHandleForAppendingAtPath(str(testHome() + "/absent").get()));
    YSmartPtr<YFileHandle> kept = YFileHandlePosix::fileHandleWithStandardError();
    EXPECT_EQ(YFileHandlePosix::fileHandleForReading(missing.get(), kept), -506);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->fileDescriptor(), 2);

    YSmartPtr<YFileHandlePosix> handle =
        YFileHandlePosix::fileHandleForWritingAtPath(str(testHome() + "/c").get());
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle->closeFile(), 0);
    EXPECT_EQ(handle->fileDescriptor(), -1);
    EXPECT_EQ(handle->closeFile(), -1);
    uint64_t count = 7;
    EXPECT_EQ(handle->writeData("x", 1, &count), -1);
    EXPECT_EQ(count, 0u);
    char byte;
    EXPECT_EQ(handle->readData(&byte, 1, nullptr), -1);
    EXPECT_EQ(handle->synchronizeFile(), -1);
    EXPECT_EQ(handle->seekToEndOfFile(), -1);
    EXPECT_EQ(handle->waitForData(1.0), -120);
}

TEST(YFileHandle, AWriteToAFullDeviceFails)
{
    YSmartPtr<YFileHandlePosix> full = YFileHandlePosix::fileHandleForWritingAtPath(str("/dev/full").get());
    ASSERT_TRUE(full);
    uint64_t count = 1;
    EXPECT_EQ(full->writeData("abc", 3, &count), -1);
    EXPECT_EQ(count, 0u);
}

void ignoreSignal(int) {}

// A signal that interrupts a blocked pipe write makes the kernel return a short count; every byte
// must still arrive, once and in order.
TEST(YFileHandle, WritesEverythingAcrossShortWritesAndSignals)
{
    struct sigaction action {
    }, previous{};
    action.sa_handler = ignoreSignal; // no SA_RESTART: interrupted calls return early
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    Pipe pipe;
    std::vector<uint8_t> sent(4 * 1024 * 1024);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
    YSmartPtr<YFileHandlePosix> writer = YFileHandlePosix::fileHandleWithFileDescriptor(pipe.fds[1], false);
    std::atomic<bool> done{false};
    pthread_t writerThread{};
    std::promise<pthread_t> started;
    std::thread thread([&] {
        started.set_value(pthread_self());
        uint64_t count = 0;
        EXPECT_EQ(writer->writeData(sent.data(), sent.size(), &count), 0);
        EXPECT_EQ(count, sent.size());
        done = true;
    });
    writerThread = started.get_future().get();
    std::vector<uint8_t> received;
    std::vector<uint8_t> chunk(3000);
    while (received.size() < sent.size()) {
        ::pthread_kill(writerThread, SIGUSR1);
        ssize_t got = ::read(pipe.fds[0], chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        ASSERT_GT(got, 0);
        received.insert(received.end(), chunk.begin(), chunk.begin() + got);
    }
    thread.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(done);
    EXPECT_TRUE(received == sent);
}

TEST(YFileHandle, WaitForDataReportsDataHangUpAndATimeOutByTheMonotonicClock)
{
    Pipe pipe;
    YSmartPtr<YFileHandlePosix> reader = YFileHandlePosix::fileHandleWithFileDescriptor(pipe.fds[0], false);
    ASSERT_EQ(::write(pipe.fds[1], "z", 1), 1);
    EXPECT_EQ(reader->waitForData(5.0), 0);
    char byte;
    uint64_t count = 0;
    EXPECT_EQ(reader->readData(&byte, 1, &count), 0);
    EXPECT_EQ(count, 1u);

    {
        halvane::test::FakeClock clock;
        auto waited = std::async(std::launch::async, [&] { return reader->waitForData(1.2); });
        // The clock that counts is the monotonic seam: real time alone never ends this wait, and
        // once the clock has passed the time-out the current slice (at most 0.5 s) is the last.
        EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(700)), std::future_status::timeout);
        clock.advanceSeconds(2.0);
        ASSERT_EQ(waited.wait_for(std::chrono::seconds(2)), std::future_status::ready);
        EXPECT_EQ(waited.get(), -102);
    }

    ::close(pipe.fds[1]);
    pipe.fds[1] = -1;
    EXPECT_EQ(reader->waitForData(5.0), -103);
}

TEST(YFileHandle, ClosingFromAnotherThreadEndsAWait)
{
    Pipe pipe;
    YSmartPtr<YFileHandlePosix> reader =
        YFileHandlePosix::fileHandleWithFileDescriptor(::dup(pipe.fds[0]), true);
    auto waited = std::async(std::launch::async, [&] { return reader->waitForData(30.0); });
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(reader->closeFile(), 0);
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(waited.get(), -3);
}

TEST(YFileHandle, ReadsAFIFO)
{
    std::string path = testHome() + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "abc", 3), 3);
        ::close(fd);
    });
    YSmartPtr<YFileHandlePosix> reader = YFileHandlePosix::fileHandleForReadingAtPath(str(path).get());
    ASSERT_TRUE(reader);
    writer.join();
    EXPECT_EQ(reader->waitForData(5.0), 0);
    char bytes[8];
    uint64_t count = 0;
    EXPECT_EQ(reader->readData(bytes, sizeof bytes, &count), 0);
    EXPECT_EQ(std::string(bytes, count), "abc");
    EXPECT_EQ(reader->readData(bytes, sizeof bytes, &count), -103);
    // A FIFO cannot seek, so it has no "rest of the file".
    EXPECT_FALSE(reader->readDataToEndOfFile());
}

} // namespace
