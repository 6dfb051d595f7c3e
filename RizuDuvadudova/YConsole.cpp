/*
 * Formats diagnostics and sends them through one process-wide buffer to descriptor 1. The print
 * functions build their text in a local string, then pass it to YConsoleWrite in a single call;
 * the buffer's mutex keeps such calls from mixing. The text output object converts its input to
 * UTF-8 and ends in the same function, so its text and the prints keep their order. An atomic
 * verbosity, separate from the buffer, gates the hex dump.
 */
#include "RizuDuvadudova/YConsole.h"

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Relaxed access is enough because no other data is published through this value.
std::atomic<int32_t> gVerbosity{2};

// Line-buffered writer on descriptor 1.
class ConsoleBuffer {
public:
    // The exit flush is registered inside the static's initializer, so it happens once, on first
    // use, even when several threads arrive together.
    static ConsoleBuffer& shared()
    {
        // Never destroyed: prints from exit handlers and other threads' last words stay safe.
        static ConsoleBuffer* buffer = [] {
            auto* made = new ConsoleBuffer;
            std::atexit([] { ConsoleBuffer::shared().flush(); });
            return made;
        }();
        return *buffer;
    }

    // Appends, then writes up to the last newline. With "first " pending, adding "half\nsecond"
    // puts the newline at index 10, so 11 bytes go out and "second" stays.
    void write(const char* bytes, size_t length)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        pending_.append(bytes, length);
        size_t lastNewline = pending_.rfind('\n');
        // At 65536 bytes everything goes out, an unfinished line included, which keeps the buffer
        // from growing without end when no newline comes.
        if (pending_.size() >= kLimit) {
            writeOut(pending_.data(), pending_.size());
            pending_.clear();
        } else if (lastNewline != std::string::npos) {
            writeOut(pending_.data(), lastNewline + 1);
            pending_.erase(0, lastNewline + 1);
        }
    }

    void flush()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        writeOut(pending_.data(), pending_.size());
        pending_.clear();
    }

private:
    static constexpr size_t kLimit = 64 * 1024;

    // Failed writes are not reported: the console has nowhere else to say so.
    static void writeOut(const char* bytes, size_t length)
    {
        // A write may accept only part of the bytes, so the loop advances by what was taken. An
        // interrupted call is repeated; other errors drop the rest. Both callers hold mutex_,
        // which keeps the pieces of one write together.
        while (length > 0) {
            ssize_t written = ::write(1, bytes, length);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;
            bytes += written;
            length -= size_t(written);
        }
    }

    std::mutex mutex_;
    std::string pending_;
};

// "hh:mm:ss.mmm " in local time.
void appendTimePrefix(std::string& line)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct tm local;
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    char text[32];
    // Microseconds are cut, not rounded: 45678 gives "045", so the field cannot reach 1000.
    int length = std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d ", local.tm_hour, local.tm_min,
                               local.tm_sec, int(now.tv_usec / 1000));
    line.append(text, size_t(length));
}

// Appends nothing for a null string or one without a UTF-8 form, so callers need no check.
void appendUTF8(std::string& line, const YString* text)
{
    if (!text) return;
    if (const char* utf8 = text->UTF8String()) line.append(utf8);
}

// Printable as a single byte whatever the locale: bytes above 127 are not characters of their
// own in UTF-8, and writing them raw would make the whole row undecodable.
bool printableByte(unsigned char byte)
{
    return byte < 128 && std::isprint(byte);
}

// Text written as UTF-8 into the line buffer.
class YConsoleOutput : public YObject, public MTextOutput {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The result is an untyped pointer, so the interface case must return the address of the
    // MTextOutput part, which can differ from the object's own address.
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* base = YObject::cast(name)) return base;
        if (name == MTextOutput::kClassName)
            return const_cast<MTextOutput*>(static_cast<const MTextOutput*>(this));
        return nullptr;
    }

    // UTF-8 and ASCII bytes pass through unchanged; other encodings go through a YString to become
    // UTF-8.
    YResult writeCString(const char* text, YStringEncoding encoding) override
    {
        if (!text) return 0;
        if (encoding == kYStringEncodingUTF8 || encoding == kYStringEncodingASCII) {
            YConsoleWrite(text, std::strlen(text));
            return 0;
        }
        return writeString(YString::stringWithCString(text, encoding));
    }
    // A null text counts as nothing to write and succeeds, while a string that yields no UTF-8
    // gives -1.
    YResult writeString(const YString* text) override
    {
        const char* utf8 = text ? text->UTF8String() : nullptr;
        if (!utf8) return text ? -1 : 0;
        YConsoleWrite(utf8, std::strlen(utf8));
        return 0;
    }
    YResult writeStringRange(const YString* text, uint64_t location, uint64_t length) override
    {
        if (!text || length == 0) return 0;
        // Subtracting after the first test avoids overflow in location + length. For a text of 6
        // units, location 4 leaves 2, so a length of 3 is refused.
        if (location > text->length() || length > text->length() - location) return -1;
        return writeString(text->substringWithRange(YMakeRange(location, length)));
    }
    YResult writeCharacters(const YUniChar* units, uint64_t count) override
    {
        if (!units || count == 0) return 0;
        return writeString(YString::stringWithCharacters(units, count));
    }
};
const YClassName YConsoleOutput::kClassName = "YConsoleOutput";

} // namespace

MTextOutput* YConsoleTextOutput()
{
    // Made once and never released: console prints from exit handlers still find it.
    static YConsoleOutput* output = YMake<YConsoleOutput>().detach();
    return output;
}

int32_t YLibraryVerbosity()
{
    return gVerbosity.load(std::memory_order_relaxed);
}

void YSetLibraryVerbosityForTesting(int32_t verbosity)
{
    gVerbosity.store(verbosity, std::memory_order_relaxed);
}

void YConsoleWrite(const char* bytes, size_t length)
{
    if (bytes && length) ConsoleBuffer::shared().write(bytes, length);
}

void YConsoleFlush()
{
    ConsoleBuffer::shared().flush();
}

// The line is complete before it is written, so another thread cannot get between time, text and
// newline. A null format leaves just the time and the newline.
void YConsolePrint(const char* format, ...)
{
    std::string line;
    appendTimePrefix(line);
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        YSmartPtr<YString> text = YString::stringWithFormatV(format, arguments);
        va_end(arguments);
        appendUTF8(line, text);
    }
    line.push_back('\n');
    YConsoleWrite(line.data(), line.size());
}

void YConsolePrintLine(const char* utf8Text)
{
    std::string line(utf8Text ? utf8Text : "");
    line.push_back('\n');
    YConsoleWrite(line.data(), line.size());
}

// No newline is added, so the text stays pending until a later write completes the line or the
// buffer is flushed.
void YConsolePrintObject(const YObject* object)
{
    if (!object) {
        YConsoleWrite("NULL", 4);
        return;
    }
    std::string text;
    appendUTF8(text, object->description());
    YConsoleWrite(text.data(), text.size());
}

// The same stack buffer serves each row, so a callback that keeps the text must copy it.
void YHexDumpRows(const void* bytes, size_t length, void (*row)(const char* text, void* info), void* info)
{
    if (!bytes || length == 0 || !row) return;
    const auto* data = static_cast<const unsigned char*>(bytes);
    static const char kHex[] = "0123456789ABCDEF";
    // Widest row: 16 offset digits, 2 blanks, 32 digits, 4 group blanks, 1 more, 16 characters
    // and a blank: 72 bytes.
    char text[128];
    for (size_t start = 0; start < length; start += 16) {
        size_t count = length - start < 16 ? length - start : 16;
        // Four digits are a minimum: offset 0x10000 takes five, and the columns after it shift by
        // one.
        size_t at =
            size_t(std::snprintf(text, sizeof text, "%4.4llX  ", static_cast<unsigned long long>(start)));
        for (size_t i = 0; i < count; ++i) {
            text[at++] = kHex[data[start + i] >> 4];
            text[at++] = kHex[data[start + i] & 15];
            // The blank follows full groups only. Four bytes thus end in two blanks before the
            // characters, while three bytes end in one.
            if (i % 4 == 3) text[at++] = ' ';
        }
        text[at++] = ' ';
        bool lastPrintable = false;
        for (size_t i = 0; i < count; ++i) {
            lastPrintable = printableByte(data[start + i]);
            text[at++] = lastPrintable ? char(data[start + i]) : '.';
        }
        // The closing blank depends on the last byte alone: "hi" ends in "hi ", but a row whose
        // last byte shows as a dot has no blank after it.
        if (lastPrintable) text[at++] = ' ';
        text[at] = 0;
        row(text, info);
    }
}

void YConsoleHexDump(const void* bytes, size_t length, int32_t minimumVerbosity)
{
    // Equal verbosity prints: with the default of 2, a minimum of 2 shows the dump and 3 hides it.
    if (YLibraryVerbosity() < minimumVerbosity) return;
    YHexDumpRows(
        bytes, length, [](const char* text, void*) { YConsolePrintLine(text); }, nullptr);
}
