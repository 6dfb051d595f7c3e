#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Hub/HVHyperMessage.h"
#include "Engine/Hub/HVHyperPeerInfo.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::string hvHyperMessageTestText(const YObject* object)
{
    YString* text = YCastPtr<YString>(object);
    return text && text->UTF8String() ? text->UTF8String() : "";
}

// The numeric text of an address, "" for none.
std::string hvHyperMessageTestAddress(const YSocketAddress* address)
{
    return address ? hvHyperMessageTestText(address->stringValue()) : "";
}

std::set<std::string> hvHyperMessageTestKeys(const YDictionary* dictionary)
{
    std::set<std::string> keys;
    YSmartPtr<YMutableArray> all = dictionary->allKeys();
    for (uint64_t i = 0; i < all->count(); ++i) keys.insert(hvHyperMessageTestText(all->objectAtIndex(i)));
    return keys;
}

YSmartPtr<YArray> hvHyperMessageTestStrings(std::initializer_list<const char*> texts)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const char* text : texts) list->addObject(YStr(text));
    return list;
}

} // namespace

TEST(HVHyperMessage, WireFormPutsTheBodyOverTypeAndName)
{
    YSmartPtr<YMutableDictionary> plain = HVHyperMessage::request("starttunnel", nullptr)->dictionary();
    EXPECT_TRUE(plain->isEqual(YDictionary::dictionaryWithObjectsAndKeys(YStr("request").get(), YStr("type").get(),
                                                                         YStr("starttunnel").get(),
                                                                         YStr("message").get(), nullptr)));

    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(YStr("odd"), YStr("type"));
    body->setObjectForKey(YNumber::numberWithInt(3), YStr("nat"));
    YSmartPtr<YMutableDictionary> wire = HVHyperMessage::response("candidates", body)->dictionary();
    EXPECT_EQ(hvHyperMessageTestText(wire->objectForKey(YStr("type"))), "odd");
    EXPECT_EQ(hvHyperMessageTestText(wire->objectForKey(YStr("message"))), "candidates");
    EXPECT_EQ(wire->intForKey(YStr("nat")), 3);
    EXPECT_EQ(wire->count(), 3);
}

// Only a dictionary with texts under both keys is a message; the type decides request or
// response by exact text, and the body read back is the whole dictionary.
TEST(HVHyperMessage, ReadingNeedsTextTypeAndName)
{
    struct Case {
        YSmartPtr<YObject> type, name;
        bool message, request;
    } cases[] = {
        {YStr("request"), YStr("p2p"), true, true},
        {YStr("Request"), YStr("p2p"), true, false},
        {YStr("response"), YStr("p2p"), true, false},
        {YStr("whatever"), YStr("p2p"), true, false},
        {nullptr, YStr("p2p"), false, false},
        {YNumber::numberWithInt(1), YStr("p2p"), false, false},
        {YStr("request"), nullptr, false, false},
        {YStr("request"), YNumber::numberWithInt(7), false, false},
    };
    for (const Case& c : cases) {
        YSmartPtr<YMutableDictionary> wire = YMutableDictionary::dictionary();
        wire->setOptionalObjectForKey(c.type, YStr("type"));
        wire->setOptionalObjectForKey(c.name, YStr("message"));
        wire->setObjectForKey(YStr("x"), YStr("extra"));
        YSmartPtr<HVHyperMessage> message = HVHyperMessage::messageWithDictionary(wire);
        SCOPED_TRACE(YDescriptionText(wire));
        ASSERT_EQ(message != nullptr, c.message);
        if (!message) continue;
        EXPECT_EQ(message->isRequest(), c.request);
        EXPECT_TRUE(message->hasName("p2p"));
        EXPECT_TRUE(message->body()->isEqual(wire));
    }
    EXPECT_FALSE(HVHyperMessage::messageWithDictionary(nullptr));
    EXPECT_FALSE(HVHyperMessage::messageWithDictionary(hvHyperMessageTestStrings({"request", "p2p"})));
}

TEST(HVHyperMessage, DescriptionNamesTheMessageAndItsBody)
{
    EXPECT_EQ(YDescriptionText(HVHyperMessage::request("starttunnel", nullptr)), "HVHyperMessage starttunnel");
    YSmartPtr<YDictionary> body = YDictionary::dictionaryWithObjectForKey(YStr("v").get(), YStr("k").get());
    EXPECT_EQ(YDescriptionText(HVHyperMessage::request("p2p", body)), "HVHyperMessage p2p " + YDescriptionText(body));
}

// The record each side presents: exactly the Part's keys, the target only on the connecting
// side and the UDP transports only with UDP.
TEST(HVHyperMessage, ClientInfoRecord)
{
    YSmartPtr<YArray> addresses = YArray::arrayWithObjects(
        {YSocketAddress::addressWithString(YStr("10.1.2.3")).get(), YStr("not an address").get(),
         YSocketAddress::addressWithString(YStr("fd00::7")).get()});
    YSmartPtr<YMutableDictionary> connecting =
        HVHyperConnection::clientInfoRecord(YStr("me"), YStr("them"), YStr("tok"), addresses, true);
    EXPECT_EQ(hvHyperMessageTestKeys(connecting),
              (std::set<std::string>{"machineuid", "targetmachineuid", "token", "internal_addresses", "hyperversion",
                                     "udp_protocols"}));
    EXPECT_EQ(hvHyperMessageTestText(connecting->objectForKey(YStr("machineuid"))), "me");
    EXPECT_EQ(hvHyperMessageTestText(connecting->objectForKey(YStr("targetmachineuid"))), "them");
    EXPECT_EQ(hvHyperMessageTestText(connecting->objectForKey(YStr("token"))), "tok");
    EXPECT_EQ(hvHyperMessageTestText(connecting->objectForKey(YStr("hyperversion"))), "1.1");
    EXPECT_TRUE(connecting->arrayForKey(YStr("internal_addresses"))
                    ->isEqual(YArray::arrayWithObjects({YStr("10.1.2.3").get(), YSocketAddress::addressWithString(YStr("fd00::7"))->stringValue().get()})));
    EXPECT_TRUE(connecting->arrayForKey(YStr("udp_protocols"))->isEqual(hvHyperMessageTestStrings({"yudp"})));

    YSmartPtr<YMutableDictionary> answering =
        HVHyperConnection::clientInfoRecord(YStr("me"), nullptr, YStr("tok"), nullptr, false);
    EXPECT_EQ(hvHyperMessageTestKeys(answering),
              (std::set<std::string>{"machineuid", "token", "internal_addresses", "hyperversion"}));
    EXPECT_EQ(answering->arrayForKey(YStr("internal_addresses"))->count(), 0u);
}

TEST(HVHyperMessage, PeerInfoGivesThePeerAndTheOwnExternalEndpoint)
{
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    record->setObjectForKey(YStr("203.0.113.9"), YStr("external_ip"));
    record->setObjectForKey(YStr("192.168.1.20"), YStr("internal_ip"));
    record->setObjectForKey(YStr("tcp"), YStr("proto"));
    record->setObjectForKey(YStr("agent-uid"), YStr("machineuid"));
    record->setObjectForKey(YStr("1.1"), YStr("hyperversion"));
    record->setObjectForKey(hvHyperMessageTestStrings({"udt", "yudp"}), YStr("udp_protocols"));
    record->setObjectForKey(YStr("info"), YStr("clientinfo"));
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(record, YStr("peerinfo"));
    body->setObjectForKey(YStr("198.51.100.4"), YStr("external_ip"));
    body->setObjectForKey(YNumber::numberWithInt(40123), YStr("external_port"));

    YSmartPtr<HVHyperConnection> hub = YMake<HVHyperConnection>();
    EXPECT_FALSE(hub->peerSupportsYUDP());
    hub->readPeerInfo(HVHyperMessage::messageWithDictionary(HVHyperMessage::request("peerinfo", body)->dictionary()));
    YSmartPtr<HVHyperPeerInfo> peer = hub->peerInfo();
    ASSERT_TRUE(peer);
    EXPECT_EQ(hvHyperMessageTestAddress(peer->externalAddress()), "203.0.113.9");
    EXPECT_EQ(hvHyperMessageTestAddress(peer->internalAddress()), "192.168.1.20");
    EXPECT_EQ(hvHyperMessageTestText(peer->proto()), "tcp");
    EXPECT_EQ(hvHyperMessageTestText(peer->machineUID()), "agent-uid");
    EXPECT_EQ(hvHyperMessageTestText(peer->clientInfo()), "info");
    EXPECT_EQ(peer->versionMajor(), 1);
    EXPECT_EQ(peer->versionMinor(), 1);
    EXPECT_TRUE(hub->peerSupportsYUDP());
    ASSERT_TRUE(hub->externalEndpoint());
    EXPECT_EQ(YDescriptionText(hub->externalEndpoint()), "198.51.100.4:40123");

    // A later message without the keys, or with a record that is no dictionary, keeps both.
    YSmartPtr<YMutableDictionary> odd = YMutableDictionary::dictionary();
    odd->setObjectForKey(YStr("not a record"), YStr("peerinfo"));
    odd->setObjectForKey(YStr("198.51.100.5"), YStr("external_ip"));
    hub->readPeerInfo(HVHyperMessage::request("peerinfo", odd));
    EXPECT_EQ(hub->peerInfo(), peer);
    EXPECT_EQ(YDescriptionText(hub->externalEndpoint()), "198.51.100.4:40123");
}

// Addresses are numeric only, versions exactly two parts, UDP transports an array of texts.
TEST(HVHyperMessage, PeerInfoFieldsThatDoNotReadAreMissing)
{
    struct Case {
        const char* version;
        int32_t major, minor;
    } versions[] = {{"1.1", 1, 1}, {"2.0", 2, 0}, {"1.1.1", 0, 0}, {"1", 0, 0}, {"", 0, 0}, {nullptr, 0, 0}};
    for (const Case& c : versions) {
        SCOPED_TRACE(c.version ? c.version : "(none)");
        YSmartPtr<HVHyperPeerInfo> info =
            YMake<HVHyperPeerInfo>(nullptr, YStr("hub.example"), YStr("::1"), nullptr, c.version ? YStr(c.version).get() : nullptr,
                                   nullptr, nullptr);
        EXPECT_EQ(info->versionMajor(), c.major);
        EXPECT_EQ(info->versionMinor(), c.minor);
        EXPECT_FALSE(info->externalAddress());
        EXPECT_TRUE(info->internalAddress()->isEqual(YSocketAddress::addressWithString(YStr("::1"))));
        EXPECT_FALSE(info->supportsUDPProtocol("yudp"));
    }
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    record->setObjectForKey(YNumber::numberWithInt(11), YStr("hyperversion"));
    record->setObjectForKey(YStr("yudp"), YStr("udp_protocols"));
    record->setObjectForKey(YNumber::numberWithInt(5), YStr("external_ip"));
    YSmartPtr<HVHyperPeerInfo> info = HVHyperPeerInfo::peerInfoWithRecord(record);
    EXPECT_EQ(info->versionMajor(), 0);
    EXPECT_FALSE(info->udpProtocols());
    EXPECT_FALSE(info->externalAddress());
}

// Entries of the other scheme, no URL, no port or a host that does not resolve give no
// endpoint; names resolve through the resolver (a test table here).
TEST(HVHyperMessage, CandidateEndpointsOfOneScheme)
{
    halvane::test::proxy::LookupTable table;
    YSmartPtr<YMutableArray> list = YMutableArray::arrayWithArray(hvHyperMessageTestStrings(
        {"udp://10.0.0.1:40000", "tcp://10.0.0.1:5000", "udp://two.test:40001", "udp://nowhere.test:1",
         "udp://10.0.0.2", "no url at all", "UDP://10.0.0.3:3"}));
    list->addObject(YNumber::numberWithInt(4));
    YSmartPtr<YMutableArray> udp = HVHyperConnection::candidateEndpoints(list, "udp");
    ASSERT_EQ(udp->count(), 2u);
    EXPECT_EQ(YDescriptionText(udp->objectAtIndex(0)), "10.0.0.1:40000");
    EXPECT_EQ(YDescriptionText(udp->objectAtIndex(1)), "127.0.0.2:40001");
    YSmartPtr<YMutableArray> tcp = HVHyperConnection::candidateEndpoints(list, "tcp");
    ASSERT_EQ(tcp->count(), 1u);
    EXPECT_EQ(YDescriptionText(tcp->objectAtIndex(0)), "10.0.0.1:5000");
    EXPECT_EQ(HVHyperConnection::candidateEndpoints(hvHyperMessageTestStrings({"udp://10.0.0.1:1"}), "tcp")->count(), 0u);
}
