// The found-server record and the service records' data: construction from text, the names and
// addresses it answers, its description, and the rule for adding a service of a kind and port
// already present.

#include "ZoduDideruz/NetScanner/YNetScannerServer.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceAMT.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceARD.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceSSH.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<none>";
}

YSmartPtr<YSocketAddress> address(const char* text)
{
    return YSocketAddress::addressWithString(str(text));
}

TEST(YNetScannerServer, TextGivesAnAddressOrAName)
{
    struct Row {
        const char* input;
        const char* name;
        const char* firstAddress;
    } rows[] = {
        {"10.0.0.7", "<none>", "10.0.0.7"},
        {"fe80::1", "<none>", "fe80::0001"}, // the address class writes every group of the tail
        {"nas", "nas", "<none>"},
        {"10.0.0.256", "10.0.0.256", "<none>"},
    };
    for (const Row& row : rows) {
        YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str(row.input));
        EXPECT_EQ(text(server->name()), row.name) << row.input;
        YSmartPtr<YSocketAddress> first = server->firstAddress();
        EXPECT_EQ(first ? text(first->stringValue()) : "<none>", row.firstAddress) << row.input;
        EXPECT_EQ(server->addresses() ? server->addresses()->count() : 0u, first ? 1u : 0u) << row.input;
        EXPECT_EQ(text(server->displayName()),
                  row.name == std::string("<none>") ? row.firstAddress : row.name);
        EXPECT_TRUE(server->isResolving());
    }
}

TEST(YNetScannerServer, AddressesAreCopiesAndTheFirstIsTheOneProbed)
{
    YSmartPtr<YMutableArray> list =
        YMutableArray::arrayWithObjects({address("192.0.2.5"), address("192.0.2.6")});
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithAddresses(list);
    list->removeAllObjects();
    ASSERT_EQ(server->addresses()->count(), 2u);
    EXPECT_EQ(text(server->firstAddress()->stringValue()), "192.0.2.5");
    EXPECT_EQ(text(server->displayName()), "192.0.2.5");

    server->setAddress(address("192.0.2.9"));
    EXPECT_EQ(server->addresses()->count(), 1u);
    EXPECT_EQ(text(server->firstAddress()->stringValue()), "192.0.2.9");
    server->setAddresses(YArray::array());
    EXPECT_FALSE(server->firstAddress());
    EXPECT_FALSE(server->displayName());
    server->setAddresses(nullptr);
    EXPECT_FALSE(server->addresses());
    EXPECT_FALSE(server->firstAddress());
}

TEST(YNetScannerServer, CreateMakesTheClassOfTheKind)
{
    struct Row {
        int32_t kind;
        YClassName className;
    } rows[] = {
        {0, YNetScannerServiceRFB::kClassName}, {1, YNetScannerServiceSSH::kClassName},
        {2, YNetScannerService::kClassName},    {3, YNetScannerServiceARD::kClassName},
        {4, YNetScannerServiceAMT::kClassName}, {5, YNetScannerService::kClassName},
    };
    for (const Row& row : rows) {
        YSmartPtr<YNetScannerService> service =
            YNetScannerService::create(row.kind, 1000 + row.kind, true, 3, 7);
        EXPECT_EQ(service->className(), row.className) << row.kind;
        EXPECT_EQ(service->kind(), row.kind);
        EXPECT_EQ(service->port(), 1000 + row.kind);
        EXPECT_EQ(service->state(), YNetScannerService::kNotConnected);
        EXPECT_TRUE(service->isValid());
    }
    auto rfb = YCast<YNetScannerServiceRFB>(YNetScannerService::create(0, 5900, false, 3, 889).get());
    EXPECT_EQ(rfb->majorVersion(), 3);
    EXPECT_EQ(rfb->minorVersion(), 889);
}

TEST(YNetScannerServer, DescriptionsNameEveryPart)
{
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str("192.0.2.5"));
    server->setName(str("nas"));
    server->addService(YNetScannerService::create(0, 5900, true, 3, 8));
    server->addService(YNetScannerService::create(2, 3389, false));
    const std::string addresses = text(server->addresses()->description());
    EXPECT_EQ(text(server->description()),
              "YNetScannerServer nas[a " + addresses +
                  "] SVC [YNetScannerServiceRFB 3.8  valid 1]; SVC [YNetScannerService  proto 2 valid 0];");
    EXPECT_EQ(text(YNetScannerServer::serverWithString(str("host"))->description()),
              "YNetScannerServer host");
}

TEST(YNetScannerServer, BonjourServiceNameIsTheFirstOneGiven)
{
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str("nas"));
    EXPECT_FALSE(server->bonjourServiceName());
    server->addService(YNetScannerService::create(2, 3389, true));
    YSmartPtr<YNetScannerService> ssh = YNetScannerService::create(1, 22, true);
    ssh->setServiceName(str("nas (SSH)"));
    YSmartPtr<YNetScannerService> vnc = YNetScannerService::create(0, 5900, true);
    vnc->setServiceName(str("nas (VNC)"));
    server->addServices(YArray::arrayWithObjects({ssh, vnc}));
    EXPECT_EQ(text(server->bonjourServiceName()), "nas (SSH)");
    EXPECT_EQ(server->serviceOfKindAndPort(0, 5900), vnc);
    EXPECT_FALSE(server->serviceOfKindAndPort(0, 5901));
}

TEST(YNetScannerServer, MergeKeepsThePresentServiceUnlessItIsAnUnversionedRFBOrNewIsPreferred)
{
    struct Row {
        const char* what;
        int32_t presentKind, presentMajor;
        int32_t newKind;
        int64_t newPort;
        bool preferNew;
        bool result;
        bool replaced; // the new one sits at the end in place of the present one
        uint64_t count;
    } rows[] = {
        {"SSH on 22 over SSH on 22", 1, 0, 1, 22, false, false, false, 2},
        {"SSH on 22 preferred", 1, 0, 1, 22, true, true, true, 2},
        {"RFB over RFB 0.0", 0, 0, 0, 22, false, true, true, 2},
        {"RFB over RFB 3.8", 0, 3, 0, 22, false, false, false, 2},
        {"other port", 1, 0, 1, 2222, false, true, false, 3},
        {"other kind", 1, 0, 2, 22, false, true, false, 3},
    };
    for (const Row& row : rows) {
        YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str("10.0.0.7"));
        YSmartPtr<YNetScannerService> present =
            YNetScannerService::create(row.presentKind, 22, true, row.presentMajor, 0);
        YSmartPtr<YNetScannerService> other = YNetScannerService::create(2, 3389, true);
        server->addService(present);
        server->addService(other);
        YSmartPtr<YNetScannerService> added =
            YNetScannerService::create(row.newKind, row.newPort, true, 3, 8);
        EXPECT_EQ(server->mergeService(added, row.preferNew), row.result) << row.what;
        YSmartPtr<YMutableArray> services = server->services();
        ASSERT_EQ(services->count(), row.count) << row.what;
        EXPECT_EQ(services->containsObject(present), !row.replaced) << row.what;
        EXPECT_EQ(services->lastObject() == YSmartPtr<YObject>(added), row.result) << row.what;
    }
}

TEST(YNetScannerServer, ProbeMarksCountAndStampTogether)
{
    halvane::test::FakeClock clock;
    YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithString(str("10.0.0.7"));
    EXPECT_EQ(server->probeCount(), 0);
    server->noteProbeSent();
    const double first = server->lastProbeTime();
    EXPECT_DOUBLE_EQ(first, clock.nowMicroseconds() / 1e6);
    clock.advanceSeconds(1.5);
    server->noteProbeSent();
    EXPECT_EQ(server->probeCount(), 2);
    EXPECT_DOUBLE_EQ(server->lastProbeTime() - first, 1.5);
}

} // namespace
