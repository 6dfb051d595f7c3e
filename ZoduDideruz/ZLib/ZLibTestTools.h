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

// A gzip file and what Python's gzip.decompress makes of it (ok false: it refuses the file).
struct GzipCase {
    std::string name;
    std::vector<uint8_t> file;
    std::vector<uint8_t> plain;
    bool ok = false;
};

// Files of several members, padded, cut, with garbage or a bad check after a member, and the
// verdict of Python's gzip on each.
inline std::vector<GzipCase> pythonGzipCases()
{
    const std::string lines = halvane::test::runPython(
        "import gzip, random, sys\n"
        "random.seed(135)\n"
        "big = bytes(random.randrange(256) for _ in range(70000))\n"
        "two = gzip.compress(b\"first \") + gzip.compress(b\"second\")\n"
        "bad = bytearray(two); bad[-7] ^= 1\n"
        "cases = {\"two\": two, \"three\": two + gzip.compress(big), \"empty-middle\": gzip.compress(b\"a\") + "
        "gzip.compress(b\"\") + gzip.compress(b\"b\"), \"padded\": two + bytes(9), \"one\": gzip.compress(big, 1),\n"
        "  \"garbage\": two + b\"xx\", \"half-magic\": two + b\"\\x1f\", \"cut-trailer\": two[:-3], "
        "\"cut-header\": two[:len(two) // 2 + 6], \"bad-crc\": bytes(bad), \"zeros-then-garbage\": two + bytes(3) + b\"z\"}\n"
        "for name, data in cases.items():\n"
        "    try: plain = gzip.decompress(data).hex(); verdict = \"ok\"\n"
        "    except Exception: plain = \"-\"; verdict = \"error\"\n"
        "    print(name, data.hex(), verdict, plain)\n",
        {});
    std::vector<GzipCase> cases;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(start, end - start);
        start = end + 1;
        const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
        if (c == std::string::npos) continue;
        GzipCase one;
        one.name = line.substr(0, a);
        one.file = halvane::test::fromHex(line.substr(a + 1, b - a - 1));
        one.ok = line.substr(b + 1, c - b - 1) == "ok";
        if (one.ok) one.plain = halvane::test::fromHex(line.substr(c + 1));
        cases.push_back(one);
    }
    return cases;
}

// A source that hands out its bytes in pieces of at most `piece`, answering -102 once after
// every piece when `stallAfterEachPiece` is set, and records the largest read asked for and the
// bytes handed out. With `endWithLastPiece` the read that hands out the last bytes already
// answers the end (-103), as a stream over a closing socket or a file may.
class PieceSource : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    PieceSource(std::vector<uint8_t> bytes, size_t piece, bool stallAfterEachPiece = false,
                bool endWithLastPiece = false)
        : bytes_(std::move(bytes)), piece_(piece), stall_(stallAfterEachPiece), endWithLast_(endWithLastPiece)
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
        return endWithLast_ && position_ == bytes_.size() ? kYResultEOF : 0;
    }
    uint64_t largestRequest = 0;
    uint64_t delivered = 0;

private:
    std::vector<uint8_t> bytes_;
    size_t piece_;
    bool stall_;
    bool endWithLast_;
    bool stalled_ = false;
    size_t position_ = 0;
};
inline const YClassName PieceSource::kClassName = "PieceSource";

} // namespace zlib_test
