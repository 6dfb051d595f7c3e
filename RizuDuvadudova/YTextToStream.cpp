/*
 * Turns UTF-16 text into UTF-8 bytes and hands them to an output stream. Whole strings and
 * formatted text go through writeStringRange, while runs of units are encoded in small chunks and
 * C strings pass through unconverted. All of them end in writeBytes, which uses the stream without
 * checking it, so each public write first tests that one is set.
 */
#include "RizuDuvadudova/YTextToStream.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YUTF16ToUTF8.h"

#include <cstring>
#include <memory>

const YClassName YTextToStream::kClassName = "YTextToStream";

namespace {

// Ranges up to this many units are encoded on the stack.
constexpr uint64_t kStackUnits = 512;

} // namespace

void* YTextToStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    // The interface base can lie at another address than the object itself, so the pointer is
    // converted to that base before it becomes a void pointer.
    if (name == MTextOutput::kClassName)
        return const_cast<MTextOutput*>(static_cast<const MTextOutput*>(this));
    return nullptr;
}

YResult YTextToStream::setStream(YOutputStream* stream)
{
    stream_ = stream;
    return kYResultOK;
}

YResult YTextToStream::writeBytes(const void* bytes, uint64_t length)
{
    // An empty write succeeds without reaching the stream. Callers have already checked that
    // stream_ is set.
    if (length == 0) return kYResultOK;
    return stream_->write(bytes, length);
}

YResult YTextToStream::writeCString(const char* text, YStringEncoding encoding)
{
    if (!stream_) return kYResultNotReady;
    if (!text) return kYResultInvalidArguments;
    return writeCStringLength(text, std::strlen(text), encoding);
}

YResult YTextToStream::writeCStringLength(const char* text, uint64_t length, YStringEncoding encoding)
{
    if (!stream_) return kYResultNotReady;
    if (encoding != kYStringEncodingUTF8) return kYResultNotImplemented;
    // Null is accepted with length 0, as an empty write. The bytes are not checked for being
    // well-formed UTF-8.
    if (!text && length > 0) return kYResultInvalidArguments;
    return writeBytes(text, length);
}

YResult YTextToStream::writeString(const YString* text)
{
    if (!stream_) return kYResultNotReady;
    if (!text) return kYResultOK;
    return writeStringRange(text, 0, text->length());
}

YResult YTextToStream::writeStringRange(const YString* text, uint64_t location, uint64_t length)
{
    if (!stream_) return kYResultNotReady;
    if (!text || length == 0) return kYResultOK;
    const uint64_t size = text->length();
    // Subtracting avoids the overflow that location + length could have, and the first test keeps
    // the subtraction from wrapping. With size 3000, location 2999 and length 2, 2 exceeds 1 and
    // the range is refused.
    if (location > size || length > size - location) return kYResultInvalidArguments;
    const YUniChar* units = text->UTF16String();
    if (!units) return kYResultFail;
    units += location;

    // Three bytes per unit always suffice: a single unit needs at most three, and a surrogate pair
    // needs four for its two units.
    uint8_t stackBuffer[kStackUnits * 3];
    std::unique_ptr<uint8_t[]> heapBuffer;
    uint8_t* buffer = stackBuffer;
    if (length > kStackUnits) {
        heapBuffer.reset(new (std::nothrow) uint8_t[length * 3]);
        if (!heapBuffer) return kYResultFail;
        buffer = heapBuffer.get();
    }
    // Length is not 0 here, so the index is valid. The unpaired last unit is kept from the encoder
    // and reported after the text before it is written.
    const bool endsOnHighSurrogate = YIsHighSurrogate(units[length - 1]);
    const uint64_t encodable = endsOnHighSurrogate ? length - 1 : length;
    uint64_t produced = 0;
    const bool complete = YUTF16ToUTF8(buffer, units, encodable, nullptr, &produced, true);
    const YResult written = writeBytes(buffer, produced);
    // A stream error takes precedence over an encoding failure.
    if (written < 0) return written;
    if (!complete) return kYResultFail;
    if (endsOnHighSurrogate) {
        if (YLibraryVerbosity() > 2) YConsolePrint("string ends on high surrogate");
        return kYResultFail;
    }
    return written;
}

YResult YTextToStream::writeCharacters(const YUniChar* units, uint64_t count)
{
    if (!stream_) return kYResultNotReady;
    uint8_t buffer[kChunkUnits * 3];
    YResult result = kYResultOK;
    while (count > 0) {
        const uint64_t chunk = count < kChunkUnits ? count : kChunkUnits;
        uint64_t consumed = 0;
        uint64_t produced = 0;
        if (!YUTF16ToUTF8(buffer, units, chunk, &consumed, &produced, true)) {
            // A pair cut by the chunk's end goes whole with the next chunk; a unit that cannot
            // be encoded at the start of a chunk is a failure.
            if (consumed == 0 || produced == 0) return kYResultFail;
        }
        // After a partial conversion only the consumed units are skipped. A high surrogate at
        // index 169 gives a chunk of 169 units, and the next starts with the whole pair; a lone
        // surrogate comes first in the next round, consumes nothing and fails there.
        result = writeBytes(buffer, produced);
        if (result < 0) return result;
        units += consumed;
        count -= consumed;
    }
    return result;
}

YResult YTextToStream::writeFormatV(const YString* format, va_list arguments)
{
    if (!stream_) return kYResultNotReady;
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormatV(format, arguments);
    // Going through writeString gives formatted text the same surrogate handling as any other
    // string.
    return text ? writeString(text) : kYResultFail;
}

YResult YTextToStream::writeFormatV(const char* format, va_list arguments)
{
    if (!stream_) return kYResultNotReady;
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormatV(format, arguments);
    return text ? writeString(text) : kYResultFail;
}
