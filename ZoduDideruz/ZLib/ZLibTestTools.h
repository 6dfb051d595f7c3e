#pragma once
// Helpers of the zlib tests: text to compress, stand-in source streams and outside tools.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zlib_test {

// Readable text that compresses like real text does (not a repeated pattern).
inline std::vector<uint8_t> sampleText(size_t length)
{
    static const char* const words[] = {"remote ", "desktop ", "frame ",   "buffer ",   "the ",
                                        "of ",     "pixel ",   "update\n", "keyboard ", "clipboard ",
                                        "zlib ",   "stream ",  "a ",       "cursor "};
    std::vector<uint8_t> text;
    text.reserve(length);
    uint32_t x = 17;
    while (text.size() < length) {
        x = x * 1103515245u + 12345u;
        const char* word = words[(x >> 16) % (sizeof words / sizeof *words)];
        text.insert(text.end(), word, word + std::strlen(word));
    }
    text.resize(length);
    return text;
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A source that hands out its bytes in pieces of at most `piece`, answering -102 once after
// every piece when `stallAfterEachPiece` is set, and records the largest read asked for and the
// bytes handed out.
class PieceSource : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    PieceSource(std::vector<uint8_t> bytes, size_t piece, bool stallAfterEachPiece = false)
        : bytes_(std::move(bytes)), piece_(piece), stall_(stallAfterEachPiece)
    {
    }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YInputStream::cast(name);
    }
    YResult waitForBytes(double) override { return position_ < bytes_.size() ? 0 : kYResultEOF; }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        largestRequest = std::max<uint64_t>(largestRequest, length);
        if (stall_ && stalled_) {
            stalled_ = false;
            return kYResultSocketEmpty;
        }
        if (position_ >= bytes_.size()) return kYResultEOF;
        const size_t n = std::min<size_t>({size_t(length), piece_, bytes_.size() - position_});
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        *count = n;
        delivered += n;
        stalled_ = true;
        return 0;
    }
    uint64_t largestRequest = 0;
    uint64_t delivered = 0;

private:
    std::vector<uint8_t> bytes_;
    size_t piece_;
    bool stall_;
    bool stalled_ = false;
    size_t position_ = 0;
};
inline const YClassName PieceSource::kClassName = "PieceSource";

} // namespace zlib_test
