#pragma once
// Text input decoded from UTF-8 bytes of an input stream, one character at a time. A character
// outside the basic plane comes out of readCharacter as its two surrogate halves, the second
// without reading the stream. The stream's end gives -103, bytes that are no UTF-8 give -1.

#include "RizuDuvadudova/MTextInput.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"

class YStreamToString : public YObject, public MTextInput {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YStreamToString() = default;
    explicit YStreamToString(YInputStream* stream) : stream_(stream) {}
    void* cast(YClassName name) const override;

    YResult setStream(YInputStream* stream);

    YResult readCharacter(YUniChar* unit) override;
    // The next whole character's code point; a pending second half is not consulted.
    YResult readCodePoint(uint32_t* codePoint) override;

private:
    // Reads one UTF-8 sequence into sequence_. A sequence cut by a failed read keeps its bytes,
    // and the next call continues it.
    YResult readSequence();

    YSmartPtr<YInputStream> stream_;
    uint8_t sequence_[6] = {};
    uint32_t sequenceLength_ = 0;
    YUniChar pending_ = 0;
    bool hasPending_ = false;
};
