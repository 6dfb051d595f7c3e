// Which host scanners a subnet scan still waits for.

#include "ZoduDideruz/NetScanner/YNetScannerSubnetHostScanners.h"

#include "ZoduDideruz/NetScanner/YNetScannerNetBIOS.h"

#include <gtest/gtest.h>

namespace {

TEST(YNetScannerSubnetHostScanners, TheScanWaitsForDiscoveryAndPortsButNotTheAppleScanner)
{
    YSmartPtr<YNetScannerIPRange> names = YMake<YNetScannerNetBIOS>();
    YSmartPtr<YNetScannerPort> ports = YMake<YNetScannerPort>(false);
    YSmartPtr<YNetScannerIPRange> apple = YMake<YNetScannerPort>(true);
    YSmartPtr<YNetScannerIPRange> stranger = YMake<YNetScannerPort>(false);

    YNetScannerSubnetHostScanners scanners;
    EXPECT_FALSE(scanners.awaited());
    scanners.setICMP(nullptr);
    scanners.setNetBIOS(names);
    scanners.setPort(ports);
    scanners.setARD(apple);
    EXPECT_TRUE(scanners.isOurs(ports.get()));
    EXPECT_TRUE(scanners.isOurs(apple));
    EXPECT_FALSE(scanners.isOurs(stranger));
    EXPECT_FALSE(scanners.isOurs(nullptr));
    ASSERT_EQ(scanners.all().size(), 3u);
    EXPECT_EQ(scanners.all()[0].get(), names.get());
    EXPECT_EQ(scanners.all()[2].get(), apple.get());

    // A discovery end is not taken from a probing scanner, nor the other way round.
    scanners.probingEnded(names);
    EXPECT_TRUE(scanners.discoveryRunning());
    scanners.discoveryEnded(names);
    EXPECT_FALSE(scanners.discoveryRunning());
    EXPECT_TRUE(scanners.awaited());
    scanners.discoveryEnded(ports.get());
    EXPECT_TRUE(scanners.awaited());
    scanners.probingEnded(ports.get());
    EXPECT_FALSE(scanners.awaited());
    // An ended scanner is still ours until the scan is stopped.
    EXPECT_TRUE(scanners.isOurs(names));
    scanners.clear();
    EXPECT_FALSE(scanners.isOurs(names));
    EXPECT_TRUE(scanners.all().empty());
    EXPECT_EQ(scanners.port(), nullptr);
}

} // namespace
