#include "ZoduDideruz/Digest/YCRC.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(YCRC, CheckValuesAndEmptyInput)
{
    EXPECT_EQ(YCRC::crc32("123456789", 9), 0x0376E6E7u);
    EXPECT_EQ(YCRC::crc16("123456789", 9), 0x5118u);
    for (int32_t length : {0, -1, -100}) {
        EXPECT_EQ(YCRC::crc32("123456789", length), 0xFFFFFFFFu) << length;
        EXPECT_EQ(YCRC::crc16("123456789", length), 0u) << length;
    }
}

// Every length from 0 to 40 (the eight-byte steps and each tail) and a longer run, against
// python3-crcmod. crcmod's initial value is the start value XOR the final XOR.
TEST(YCRC, MatchesCrcmod)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    lengths.push_back(4099);
    const std::vector<uint8_t> bytes = halvane::test::patternBytes(4099, 3);
    std::string script = "import crcmod,sys\n"
                         "c32=crcmod.mkCrcFun(0x104C11DB7, initCrc=0xFFFFFFFF, rev=False, xorOut=0)\n"
                         "c16=crcmod.mkCrcFun(0x18005, initCrc=0, rev=False, xorOut=0xFFFF)\n"
                         "d=open(sys.argv[1],\"rb\").read()\n"
                         "for n in [";
    for (size_t n : lengths)
        script += std::to_string(n) + ",";
    script += "]: print(c32(d[:n]), c16(d[:n]))";
    std::istringstream output(halvane::test::runPython(script, bytes));
    for (size_t n : lengths) {
        uint64_t expected32 = 0, expected16 = 0;
        ASSERT_TRUE(output >> expected32 >> expected16) << "crcmod gave no line for " << n;
        if (n == 0) continue; // crcmod answers the start value XOR the final XOR for no bytes
        EXPECT_EQ(YCRC::crc32(bytes.data(), int32_t(n)), expected32) << n;
        EXPECT_EQ(YCRC::crc16(bytes.data(), int32_t(n)), expected16) << n;
    }
}

TEST(YCRC, SharedInstanceComesFromTheFactory)
{
    YSmartPtr<YCRC> shared = YCRC::sharedInstance();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), YCRC::sharedInstance().get());
}

} // namespace
