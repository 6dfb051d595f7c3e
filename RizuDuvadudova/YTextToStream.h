#pragma once
// Text output onto an output stream, encoded as UTF-8. Every write gives -120 while no stream is
// set. A string range is encoded into one buffer and written with one stream write, and a
// formatted write is formatted whole first, so a line of text costs one write (and one system
// call on a file stream), with the same bytes as character by character.

#include "RizuDuvadudova/MTextOutput.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"

class YTextToStream : public YObject, public MTextOutput {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Units per chunk of writeCharacters: 510 bytes of UTF-8 at most per write.
    static constexpr uint64_t kChunkUnits = 170;

    YTextToStream() = default;
    explicit YTextToStream(YOutputStream* stream) : stream_(stream) {}
    void* cast(YClassName name) const override;

    YResult setStream(YOutputStream* stream);
    YOutputStream* stream() const { return stream_; }

    // UTF-8 only (encoding 4); any other encoding gives -7 and writes nothing.
    YResult writeCString(const char* text, YStringEncoding encoding) override;
    YResult writeCStringLength(const char* text, uint64_t length, YStringEncoding encoding);
    YResult writeString(const YString* text) override;
    // A range that ends on a high surrogate writes what precedes it and gives -1 (with a
    // diagnostic above the default verbosity); a lone surrogate inside gives -1 after the units
    // before it. A range outside the string gives -5 and writes nothing.
    YResult writeStringRange(const YString* text, uint64_t location, uint64_t length) override;
    // In chunks of 170 units; a surrogate pair split by a chunk boundary goes whole with the next.
    YResult writeCharacters(const YUniChar* units, uint64_t count) override;
    YResult writeFormatV(const YString* format, va_list arguments) override;
    YResult writeFormatV(const char* format, va_list arguments) override;

private:
    YResult writeBytes(const void* bytes, uint64_t length);

    YSmartPtr<YOutputStream> stream_;
};
