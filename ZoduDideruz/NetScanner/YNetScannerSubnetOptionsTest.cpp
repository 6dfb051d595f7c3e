// The subnet scan's options line and the records a range becomes.

#include "ZoduDideruz/NetScanner/YNetScannerSubnetOptions.h"

#include "ZoduDideruz/NetScanner/NetScannerTestSupport.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include <gtest/gtest.h>

using namespace netscanner_test;

namespace {

TEST(YNetScannerSubnetOptions, TheLineNamesEveryOptionAndPort)
{
    YNetScannerSubnetOptions options;
    EXPECT_EQ(text(options.description()),
              "icmp 1 netbios 0 ports 1 alive 0 names 1 rfb 0:5900 ssh 0:22 rdp 0:3389 amt 0:16992 ard 0:3283");
    options.setUseICMP(false);
    options.setUseNetBIOS(true);
    options.setUsePortScan(true, true);
    options.setResolveHostNames(false);
    options.setRFB({true, 5901});
    options.setSSH({true, 2222});
    options.setRDP({false, 3390});
    options.setAMT({true, 16993});
    options.setARD({true, 3284});
    EXPECT_EQ(text(options.description()),
              "icmp 0 netbios 1 ports 1 alive 1 names 0 rfb 1:5901 ssh 1:2222 rdp 0:3390 amt 1:16993 ard 1:3284");
    EXPECT_TRUE(options.probesARD());
}

TEST(YNetScannerSubnetOptions, ARangeIsCutAfterItsLimitAndAnInvertedOneIsEmpty)
{
    YNetScannerSubnetOptions options;
    struct Case {
        uint32_t first;
        uint32_t last;
        uint64_t count;
    };
    const uint32_t base = 0x0A000000; // 10.0.0.0
    for (const Case& c : {Case{base, base, 1}, Case{base, base + 9, 10}, Case{base, base + 5000, 2001},
                          Case{base + 1, base, 0}, Case{0xFFFFFFFE, 0xFFFFFFFF, 2}}) {
        YSmartPtr<YArray> servers = options.rangeServers(c.first, c.last);
        EXPECT_EQ(servers->count(), c.count) << c.first << "-" << c.last;
    }
    YSmartPtr<YArray> last = options.rangeServers(base + 254, base + 255);
    ASSERT_EQ(last->count(), 2u);
    EXPECT_EQ(text(static_cast<YNetScannerServer*>(last->objectAtIndex(1))->firstAddress()->stringValue()),
              "10.0.0.255");
}

} // namespace
