// The user agent the cloud session sends, made from the product and the computer's identifier.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionClient.h"

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

namespace {

using namespace halvane::test::gs;

TEST(HVGSConnectionClient, TheUserAgentNamesThePiecesThereAre)
{
    struct Case {
        const char* name;
        const char* version;
        const char* machine;
        const char* agent;
    };
    const Case cases[] = {
        {"hv-m", "1.2", "machine-1", "hv-m 1.2 machine-1"},
        {"hv-m", "", "machine-1", "hv-m machine-1"},
        {"", "1.2", "machine-1", "machine-1"},
        {"hv-m", "1.2", nullptr, "hv-m 1.2"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        HVGSConnectionClient client;
        client.setProduct(str("p"), c.name ? str(c.name).get() : nullptr, c.version ? str(c.version).get() : nullptr,
                          0, nullptr);
        if (c.machine) client.setMachine(str(c.machine), str("Ann's computer"));
        EXPECT_EQ(utf8(client.userAgent()), c.agent) << c.agent;
        EXPECT_EQ(client.hasUserAgent(), *c.agent != 0) << c.agent;
    }
}

TEST(HVGSConnectionClient, AHandedOutUserAgentDoesNotChangeWhenTheMachineIsLearnt)
{
    HVGSConnectionClient client;
    client.setProduct(str("p"), str("hv-m"), str("1"), 2, nullptr);
    YSmartPtr<YString> before = client.userAgent();
    client.setMachine(str("machine-1"), str("desk"));
    EXPECT_EQ(utf8(before), "hv-m 1");
    EXPECT_EQ(utf8(client.userAgent()), "hv-m 1 machine-1");
    // A reply without an identifier forgets it but keeps the agent it was in.
    client.setMachine(nullptr, nullptr);
    EXPECT_FALSE(client.machineUID());
    EXPECT_FALSE(client.machineName());
    EXPECT_EQ(utf8(client.userAgent()), "hv-m 1 machine-1");
    EXPECT_EQ(client.clientKind(), 2);
}

} // namespace
