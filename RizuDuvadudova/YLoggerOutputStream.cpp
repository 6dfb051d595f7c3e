#include "RizuDuvadudova/YLoggerOutputStream.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileOutputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogFileBuffer.h"
#include "RizuDuvadudova/YString.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

const YClassName YLoggerOutputStream::kClassName = "YLoggerOutputStream";

YLoggerOutputStream::YLoggerOutputStream(int32_t level, YOutputStream* stream)
    : YLoggerOutput(level), stream_(stream), textOutput_(stream ? YMake<YTextToStream>(stream) : nullptr)
{
}

YLoggerOutputStream::~YLoggerOutputStream()
{
    // Before the stream closes the file.
    if (buffer_) buffer_->give();
}

void* YLoggerOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YLoggerOutput::cast(name);
}

YSmartPtr<YLoggerOutputStream> YLoggerOutputStream::outputWithStream(int32_t level, YOutputStream* stream)
{
    if (!stream) return nullptr;
    return YMake<YLoggerOutputStream>(level, stream);
}

namespace {

// A log file may hold what users would rather keep to themselves: it is created private, and a
// link planted at its path is refused rather than followed.
int openLogFile(const char* path)
{
    constexpr int kCommon = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path, kCommon);
        if (fd >= 0 || errno != ENOENT) return fd;
        // Exclusive, so a file that appears meanwhile is appended to on the next round, never
        // truncated.
        fd = ::open(path, kCommon | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

YSmartPtr<YLoggerOutputStream> YLoggerOutputStream::outputWithFile(int32_t level, const YString* path)
{
    const char* utf8 = path ? path->UTF8String() : nullptr;
    if (!utf8 || !*utf8) return nullptr;
    int fd = openLogFile(utf8);
    if (fd < 0) return nullptr;
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleWithFileDescriptor(fd, true);
    if (!handle) {
        ::close(fd);
        return nullptr;
    }
    YSmartPtr<YFileOutputStream> stream = YFileOutputStream::outputStreamWithFileHandle(handle);
    YSmartPtr<YLoggerOutputStream> output = outputWithStream(level, stream);
    if (output) output->buffer_ = YLogFileBuffer::take(fd);
    return output;
}

namespace {

// A line held back longer than this is written with the next one.
constexpr double kLongestHeldSeconds = 1.0;

} // namespace

void YLoggerOutputStream::write(const YLogRecord& record)
{
    if (!shows(record) || !textOutput_) return;
    if (!buffer_) {
        writeLine(textOutput_, record);
        return;
    }
    line_.clear();
    appendLine(record, line_);
    line_.push_back('\n');
    if (buffer_->isEmpty()) heldSince_ = record.time;
    buffer_->append(line_.data(), line_.size());
    if (record.level <= kYLogLevelWarn || record.time - heldSince_ >= kLongestHeldSeconds) buffer_->flush();
    if (line_.capacity() > 64 * 1024) std::string().swap(line_);
}

void YLoggerOutputStream::flush()
{
    if (buffer_) buffer_->flush();
}

bool YLoggerOutputStream::holdsLines() const
{
    return buffer_ && !buffer_->isEmpty();
}

void YLoggerOutputStream::writeLine(MTextOutput* output, const YLogRecord& record)
{
    if (!output) return;
    line_.clear();
    appendLine(record, line_);
    line_.push_back('\n');
    if (auto* toStream = YCastPtr<YTextToStream>(output->object()))
        toStream->writeCStringLength(line_.data(), line_.size(), kYStringEncodingUTF8);
    else
        output->writeCString(line_.c_str(), kYStringEncodingUTF8);
    // Lines grow the buffer; an exceptional one is not kept for ever.
    if (line_.capacity() > 64 * 1024) std::string().swap(line_);
}
