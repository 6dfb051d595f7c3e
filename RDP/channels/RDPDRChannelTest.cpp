// The "rdpdr" channel driven by the Python server of Tests/RDPPeer (written from the protocol's
// description): the announce, name, capability and device-list exchange for servers of both
// versions, requests for unknown devices and malformed PDUs that get no answer.

#include "RDP/channels/RDPDRChannel.h"
#include "RDP/channels/RDPDRTestSupport.h"
#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDevicePrinter.h"

#include "RizuDuvadudova/YClassFactory.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using RDPDRChannelTest = halvane::test::rdp::RDPDRPeerTest;

TEST_F(RDPDRChannelTest, ServersOfBothVersionsGetTheDriveAnnouncedAndUnknownRequestsNoAnswer)
{
    for (const char* minor : {"0x000C", "5"}) {
        SCOPED_TRACE(minor);
        halvane::test::LogCapture logs;
        connect("Documents", temporaryFolder("rdpdr-channel"), false);
        EXPECT_EQ(runPeer({"channel", minor}), "ok");
        EXPECT_TRUE(logs.contains("RDPDRChannel", kYLogLevelInfo, "unknown DeviceId 99"));
        EXPECT_TRUE(logs.contains("RDPDRChannel", kYLogLevelWarn, "RDPDR component: 0x1234 packetID: 0x5678"));
        EXPECT_TRUE(logs.contains("rdpdr_capabilities", kYLogLevelDebug, "Unknown capabilityType 6"));
        manager->close(instance.get());
        manager = YMake<RDPChanMan>();
    }
}

bool rdpdrChannelTestFinds(YClassName abstract, YClassName implementation)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    for (int64_t i = 0; i < factory->implementationCount(true, abstract); ++i) {
        YSmartPtr<YObject> object = factory->createInstance(true, abstract, i);
        if (object && object->className() == implementation) return true;
    }
    return false;
}

TEST(RDPDRChannelRegistrationTest, DevicesAreMadeByTheFactory)
{
    EXPECT_TRUE(rdpdrChannelTestFinds(RDPDevice::kClassName, RDPDeviceDisk::kClassName));
    EXPECT_TRUE(rdpdrChannelTestFinds(RDPDevice::kClassName, RDPDevicePrinter::kClassName));
}

} // namespace
