// The content hash against hashlib's computation of the same scheme, around the block size.

#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxContentHash.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;

TEST(YDropboxContentHash, MatchesHashlibAroundTheBlockSize)
{
    HALVANE_REQUIRE_TOOL("python3");
    const char* script =
        "import hashlib, sys\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "blocks = b\"\".join(hashlib.sha256(data[i:i + 4194304]).digest() for i in range(0, len(data), 4194304))\n"
        "print(hashlib.sha256(blocks).hexdigest())\n";
    YSmartPtr<YDropboxContentHash> hash = YMake<YDropboxContentHash>();
    for (size_t length : {size_t{0}, size_t{5}, size_t{4194304}, size_t{4194304 * 2 + 7}}) {
        const std::vector<uint8_t> bytes = patternBytes(length, static_cast<uint32_t>(length) + 1);
        YSmartPtr<YString> ours = hash->hexDigestOfBytes(bytes.data(), bytes.size());
        ASSERT_TRUE(ours);
        EXPECT_EQ(std::string(ours->UTF8String()), trimmed(runPython(script, bytes))) << length;
    }
    // An empty file has no blocks: the digest of the empty input.
    EXPECT_EQ(std::string(hash->hexDigestOfBytes(nullptr, 0)->UTF8String()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
