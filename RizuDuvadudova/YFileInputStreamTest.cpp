// The file streams over real files, FIFOs and /dev/full: end of file, cancelling a reader that
// waits in another thread, writes and their failures, seeking.

#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string temporaryFolder()
{
    char pattern[] = "/tmp/streamsXXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    return made ? made : "/tmp";
}

YSmartPtr<YString> path(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

std::string fileText(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(YFileInputStreamTest, OpensReadsAndEndsLikeTheFile)
{
    const std::string folder = temporaryFolder();
    EXPECT_EQ(YFileInputStream::inputStreamWithPath(path(folder + "/missing")), nullptr);
    EXPECT_EQ(YFileInputStream::inputStreamWithFile(path(folder + "/missing")), nullptr);

    std::ofstream(folder + "/empty").close();
    YSmartPtr<YFileInputStream> empty = YFileInputStream::inputStreamWithPath(path(folder + "/empty"));
    ASSERT_NE(empty, nullptr);
    char buffer[64];
    uint64_t count = 9;
    EXPECT_EQ(empty->read(buffer, sizeof buffer, &count), kYResultEOF);

    std::string text(10000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    std::ofstream(folder + "/data", std::ios::binary) << text;
    YSmartPtr<YFileInputStream> stream = YFileInputStream::inputStreamWithFile(path(folder + "/data"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->seek(9990), 0);
    EXPECT_EQ(stream->position(), 9990);
    EXPECT_EQ(stream->readFully(buffer, 20, &count), kYResultEOF);
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(std::string(buffer, 10), text.substr(9990));
    EXPECT_EQ(stream->seekToEnd(), 10000);
    EXPECT_EQ(stream->seek(0), 0);
    YSmartPtr<YMutableData> all = stream->readAll();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(all->bytes()), all->length()), text);
    EXPECT_NE(stream->cast(MStreamSeeking::kClassName), nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(YFileInputStreamTest, CancelEndsAReadFullyWaitingOnAFifo)
{
    const std::string folder = temporaryFolder();
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened without blocking for a writer; the test holds the writing end so no end comes.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    fcntl(reader, F_SETFL, 0);
    YSmartPtr<YFileInputStream> stream = YFileInputStream::inputStreamWithFileHandle(
        YFileHandlePosix::fileHandleWithFileDescriptor(reader, true));
    ASSERT_NE(stream, nullptr);

    // Bytes that come in pieces are collected while the reader waits between them.
    ASSERT_EQ(write(writer, "ab", 2), 2);
    std::atomic<YResult> result{1};
    uint64_t count = 0;
    char buffer[8] = {};
    std::thread thread([&] { result = stream->readFully(buffer, 8, &count); });
    ASSERT_EQ(write(writer, "cd", 2), 2);
    while (stream->bytesRead() < 4)
        std::this_thread::yield();
    stream->cancel();
    thread.join();
    EXPECT_EQ(result.load(), kYResultCancelled);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(stream->fileHandle()->fileDescriptor(), -1);
    EXPECT_LT(stream->read(buffer, 1, &count), 0);
    close(writer);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(YFileInputStreamTest, OutputStreamWritesFlushesAndReportsFailures)
{
    const std::string folder = temporaryFolder();
    YSmartPtr<YOutputStream> stream = YOutputStream::outputStreamWithFile(path(folder + "/out"));
    ASSERT_NE(stream, nullptr);
    auto* file = YCastPtr<YFileOutputStream>(stream.get());
    ASSERT_NE(file, nullptr);
    std::string big(300000, 'b');
    EXPECT_EQ(stream->write("hello ", 6), 0);
    EXPECT_EQ(stream->write(big.data(), big.size()), 0);
    EXPECT_EQ(file->flush(), 0);
    EXPECT_EQ(file->seek(-1), kYResultFail);
    EXPECT_EQ(file->position(), static_cast<int64_t>(6 + big.size()));
    EXPECT_EQ(file->seek(0), 0);
    EXPECT_EQ(stream->write("J", 1), 0);
    EXPECT_EQ(file->seekToEnd(), static_cast<int64_t>(6 + big.size()));
    EXPECT_EQ(fileText(folder + "/out"), "Jello " + big);
    EXPECT_NE(stream->cast(MOutputStreamFlush::kClassName), nullptr);

    EXPECT_EQ(YOutputStream::outputStreamWithFile(path(folder + "/no/such/folder")), nullptr);

    // A full device is a failure, never a success.
    YSmartPtr<YOutputStream> full = YOutputStream::outputStreamWithFile(path("/dev/full"));
    ASSERT_NE(full, nullptr);
    EXPECT_LT(full->write("x", 1), 0);
    // So is writing to a closed handle.
    file->fileHandle()->closeFile();
    EXPECT_LT(stream->write("x", 1), 0);
    YFileOutputStream bare;
    EXPECT_EQ(bare.write("x", 1), kYResultNotReady);
    EXPECT_EQ(bare.setFileHandle(nullptr), kYResultFail);
    std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace
