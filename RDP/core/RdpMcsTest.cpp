// The MCS domain: the Connect-Initial against a T.125 schema of python3-pyasn1, the domain PDU
// readers on hand-made confirms, and the whole exchange against xrdp under standard RDP security
// (connect-initial and response with its server data blocks and proprietary certificate, erect
// domain, attach user and the channel joins).

#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpGcc.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::LogCapture;
using halvane::test::rdp::rdpPki;

// Seconds allowed for the connect, and also given to the transport as its wait for later reads.
constexpr double kTimeout = 10.0;

// Gives each test a fresh rdpMcs on the base fixture's transport, so the readers and writers can
// be called directly, with or without a server.
class RdpMcsTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    // The base runs first because mcs_create needs the transport of the core.
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        mcs = mcs_create(core->transport);
        ASSERT_TRUE(mcs);
    }
    // Reverse order of SetUp: the rdpMcs goes while the transport it was created on still exists.
    void TearDown() override
    {
        mcs_free(mcs);
        RdpConnectionTest::TearDown();
    }

    // Appends to the static channel list. The array is zeroed first, so a short name is padded
    // with zeros; the seven letters of "cliprdr" are the longest used here. Channels have to be
    // added before the connect-initial is written, since the server hands out ids for the list it
    // receives.
    void addChannel(const char* name)
    {
        rdpChannelEntry& entry = settings->staticChannels[settings->staticChannelCount++];
        std::memset(entry.name, 0, sizeof entry.name);
        std::strncpy(entry.name, name, sizeof entry.name);
    }

    rdpMcs* mcs = nullptr;
};

// Wraps the caller's bytes for reading. The callers declare the vector before the stream, so the
// bytes are destroyed after the stream that reads them.
YSmartPtr<wStream> streamOf(std::vector<uint8_t>& bytes)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    return s;
}

// Checks the encoder against an independent decoder, so a mistake shared by this library's own
// writer and reader would still show.
TEST_F(RdpMcsTest, ConnectInitialDecodesWithAT125Schema)
{
    HALVANE_REQUIRE_TOOL("python3");
    addChannel("cliprdr");
    YSmartPtr<wStream> s = YMake<wStream>();
    // 64 bytes is less than the client core block alone, so the writer has to grow the stream
    // itself.
    ASSERT_TRUE(s->initWithCapacity(64));
    ASSERT_TRUE(mcs_write_connect_initial(mcs, s.get()));
    const uint64_t length = ws_length(s.get());
    ASSERT_GT(length, 7u);
    EXPECT_EQ(hex(s->data, 2), "0300");
    // The TPKT length is big-endian and counts its own header: bytes 01 90 would mean 400, which
    // has to be the whole stream.
    EXPECT_EQ((uint64_t(s->data[2]) << 8) | s->data[3], length);
    // The X.224 data header (02 f0 80) is followed directly by 7f 65, the BER tag of the
    // Connect-Initial.
    EXPECT_EQ(hex(s->data + 4, 5), "02f0807f65");

    // The user data is the conference request, which runs from T.124's identifier to the end.
    const size_t conference = hex(s->data, length).find("000500147c0001") / 2;
    // Drops the 4 TPKT bytes and 3 X.224 bytes, so the script is handed pure BER.
    const std::vector<uint8_t> body(s->data + 7, s->data + length);
    const std::string script = halvane::test::sourcePath("Tests/RDPPeer/mcs_connect_initial.py").string();
    const std::string decoded = halvane::test::runOnBytes("/usr/bin/python3 " + script, body);
    // The three number rows are the target, minimum and maximum domain parameters. The userData
    // length matches only if the octet string starts at the conference identifier and reaches the
    // last byte, and "rest 0" means that nothing trails the outer value.
    EXPECT_EQ(decoded, "calling 01\ncalled 01\nupward True\n"
                       "target 34 2 0 1 0 1 65535 2\n"
                       "minimum 1 1 1 1 0 1 1056 2\n"
                       "maximum 65535 64535 65535 1 0 1 65535 2\n"
                       "userData " +
                           std::to_string(length - conference) + "\nrest 0\n");
}

TEST_F(RdpMcsTest, ConnectInitialUserDataIsTheConferenceRequest)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    ASSERT_TRUE(s->initWithCapacity(64));
    ASSERT_TRUE(mcs_write_connect_initial(mcs, s.get()));
    const std::string all = hex(s->data, ws_length(s.get()));
    // T.124's identifier, the conference name "1", and the client key "Duca" before the blocks.
    const size_t at = all.find("000500147c0001");
    ASSERT_NE(at, std::string::npos);
    // 18 hex digits step over the 7 identifier bytes and the 2 bytes of the length that follows
    // them; the next 12 bytes are fixed.
    EXPECT_EQ(all.substr(at + 18, 24), "000800100001c00044756361");
    // Both fields are little-endian: type c001, then length 00ea, which is 234.
    EXPECT_NE(all.find("01c0ea00", at), std::string::npos) << "client core block of 234 bytes";
}

// Feeds the two confirm readers complete, shortened and mistyped PDUs. The TPKT length of each
// case agrees with its byte count, so a refusal comes from the field the case's name points to and
// not from the outer header.
TEST_F(RdpMcsTest, DomainPduReaders)
{
    struct Case {
        const char* name;
        const char* bytes;
        bool attach; // attach-user confirm, else channel-join confirm
        bool read;
        // An attach confirm carries the user id as an offset from 1001, so 00 06 reads as 1007.
        // The channel id of a join confirm is taken as it stands: 03 eb is 1003.
        uint16_t value;
    } cases[] = {
        {"attach confirm", "0300000b02f0802e000006", true, true, 1007},
        {"attach confirm cut in the initiator", "0300000a02f0802e0000", true, false, 0},
        {"attach confirm with result 16", "0300000b02f0802e100006", true, false, 0},
        {"attach confirm of another type", "0300000b02f0803e000006", true, false, 0},
        {"join confirm", "0300000f02f0803e000006000303eb", false, true, 1003},
        {"join confirm of type 14", "0300000f02f08038000006000303eb", false, false, 0},
        {"join confirm without the channel id", "0300000d02f0803e00000603eb", false, false, 0},
        {"not a data TPDU", "0300000b02e0802e000006", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = fromHex(c.bytes);
        YSmartPtr<wStream> s = streamOf(bytes);
        uint16_t channel = 0;
        // Cleared so that an id left by an earlier case can't pass for this one's result.
        mcs->userId = 0;
        const bool read = c.attach ? mcs_get_attach_user_confirm(mcs, s.get())
                                   : mcs_get_channel_join_confirm(mcs, s.get(), &channel);
        EXPECT_EQ(read, c.read);
        // The outputs are compared for accepted PDUs only; what a refused one leaves in them is
        // not part of the contract.
        if (c.read) EXPECT_EQ(c.attach ? mcs->userId : channel, c.value);
    }
}

// Keeps the low byte only. connectResponse uses it for lengths, which therefore have to stay below
// 128, where BER still writes a length as a single byte.
std::string byteHex(size_t value)
{
    const uint8_t byte = uint8_t(value);
    return hex(&byte, 1);
}

// A Connect-Response around a conference response with one server core block (RDP 5, no
// protocols requested), all lengths in one byte.
std::vector<uint8_t> connectResponse(uint8_t result)
{
    // Type 0c01 and length 12, both little-endian, then the version and the requested protocols,
    // four bytes each.
    const std::string core = "010c0c00"
                             "04000800"
                             "00000000";
    const std::string conference = "000500147c0001"
                                   "2a"
                                   "14760a01010001c0004d63446e" +
                                   byteHex(core.size() / 2) + core;
    // The result is an enumerated value, followed by the connect id and the domain parameters.
    // 65528 is written as 00 ff f8, because without the leading zero BER would read a negative
    // number.
    const std::string body = "0a01" + byteHex(result) + "020100" +
                             "301a020122020103020100020101020100020101020300fff8020102" + "04" +
                             byteHex(conference.size() / 2) + conference;
    const std::string ber = "7f66" + byteHex(body.size() / 2) + body;
    // With the 12-byte core block the conference is 34 bytes, the body 70 and the BER value 73, so
    // the TPKT length is 80.
    return fromHex("0300" + byteHex(0) + byteHex(7 + ber.size() / 2) + "02f080" + ber);
}

// Tries both sides of the limit: 15 is still read, 16 is refused.
TEST_F(RdpMcsTest, ConnectResponseResultMustBeBelowSixteen)
{
    // Starts below the server's revision so that a raise can be seen afterwards.
    settings->rdpRevision = 4;
    // Has to equal the requested protocols echoed in the core block, which are 0 here; a mismatch
    // makes the reader refuse the response, as the replay test further down shows.
    settings->offeredProtocols = 0;
    for (uint8_t result : {uint8_t(0), uint8_t(15), uint8_t(16)}) {
        SCOPED_TRACE(int(result));
        std::vector<uint8_t> bytes = connectResponse(result);
        YSmartPtr<wStream> s = streamOf(bytes);
        EXPECT_EQ(mcs_recv_connect_response(mcs, s.get()), result < 16);
    }
    EXPECT_EQ(settings->rdpRevision, 7u) << "the server's core block raised the revision";
    // 0x22 in the response's domain parameters.
    EXPECT_EQ(mcs->domainParameters.maxChannelIds, 34u);
    EXPECT_EQ(mcs->domainParameters.maxMCSPDUsize, 65528u);
}

// The connection sequence's first MCS steps by hand against xrdp, and a TLS peer replaying
// xrdp's response.
class RdpMcsXrdpTest : public RdpMcsTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        RdpMcsTest::SetUp();
        settings->ignoreCert = true;
    }
    // Disconnecting uses the transport through the pointer held by the rdpNego, so it has to come
    // before the base fixtures take that transport down.
    void TearDown() override
    {
        if (nego) rdp_nego_disconnect(nego.get());
        nego = nullptr;
        RdpMcsTest::TearDown();
    }

    // The globals come after the certificate lines, so the text may end by opening another ini
    // section, as the channel test does. An empty string from start means success.
    void startXrdp(const std::string& globals)
    {
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                              "\n" + globals),
                  "");
    }

    // Negotiates with the server on the port, offering standard security and TLS (and NLA when
    // asked); the transport then carries the chosen security.
    void negotiate(int port, bool nla = false)
    {
        // A second call within one test first drops the streams of the previous connection,
        // because the same transport is used again.
        if (nego) rdp_nego_disconnect(nego.get());
        aimAt(port);
        // A new rdpNego starts in the initial state; the previous one has ended in the final state
        // and would send no request.
        nego = rdp_nego_create(core->transport);
        YSmartPtr<YString> host = YString::stringWithUTF8String("127.0.0.1");
        rdp_nego_set_target(nego.get(), YHostEndpoint::endpointWithHost(host.get(), port).get(), nullptr);
        rdp_nego_set_negotiation_enabled(nego.get(), true);
        rdp_nego_enable_rdp(nego.get(), true);
        rdp_nego_enable_tls(nego.get(), true);
        rdp_nego_enable_nla(nego.get(), nla);
        ASSERT_GE(rdp_nego_connect(nego.get(), kTimeout), 0);
        // Set for the MCS reads that follow the negotiation.
        core->transport->waitTimeout = kTimeout;
    }

    // The next whole PDU from the server, or null.
    wStream* readPdu() { return halvane::test::rdp::readWholePdu(core->transport); }

    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    YSmartPtr<rdpNego> nego;
};

// Walks the order the protocol demands: connect response, erect domain, attach user, then one join
// per channel.
TEST_F(RdpMcsXrdpTest, ConnectResponseThenErectDomainAttachUserAndJoins)
{
    addChannel("cliprdr");
    addChannel("rdpsnd");
    addChannel("drdynvc");
    // xrdp hands out ids only to the channels its ini allows.
    startXrdp("security_layer=rdp\ncrypt_level=high\nallow_channels=true\n[Channels]\ncliprdr=true\nrdpsnd="
              "true\ndrdynvc=true");
    // TLS is still tried first. Standard security results either from the server selecting it in
    // that answer or from the fallback request.
    negotiate(xrdp->port());
    settings->rdpRevision = 4;
    ASSERT_EQ(settings->chosenProtocol, kRdpProtocolRdp);
    ASSERT_TRUE(settings->useStandardSecurity);

    ASSERT_TRUE(mcs_put_connect_initial(mcs));
    wStream* response = readPdu();
    ASSERT_TRUE(response);
    // Capturing starts right before the read, so the log line checked below comes from this
    // response.
    LogCapture logs;
    ASSERT_TRUE(mcs_recv_connect_response(mcs, response));
    EXPECT_GT(settings->rdpRevision, 4u) << "xrdp announces RDP 5 or later";
    // The ids follow the order in which the channels were added: 1004, 1005, 1006.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(settings->staticChannels[i].channelId, 1004 + i) << settings->staticChannels[i].name;
    EXPECT_EQ(settings->serverRandomSize, 32u);
    ASSERT_TRUE(settings->serverCertificateInfo);
    EXPECT_GE(settings->serverCertificateInfo->modulusLength, 64u)
        << "its signature checked against the signing key";
    EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug, "Server rdp encryption method: 128BIT"));
    // The negotiation had left 19 here; the server's choice has to replace it.
    EXPECT_EQ(settings->encryptionMethod, 2u);

    // Erect domain has no confirm, so the next PDU read answers the attach request.
    ASSERT_TRUE(mcs_put_erect_domain(mcs));
    ASSERT_TRUE(mcs_put_attach_user(mcs));
    wStream* confirm = readPdu();
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(mcs_get_attach_user_confirm(mcs, confirm));
    EXPECT_GE(mcs->userId, 1001);

    // The user's own channel and the global one are joined besides the static channels.
    std::vector<uint16_t> wanted = {mcs->userId, kMcsGlobalChannelId};
    for (uint32_t i = 0; i < 3; ++i)
        wanted.push_back(uint16_t(settings->staticChannels[i].channelId));
    // Each join waits for its confirm before the next is sent, so the id that comes back can be
    // matched to the request.
    for (uint16_t id : wanted) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(mcs_put_channel_join(mcs, id));
        wStream* joined = readPdu();
        ASSERT_TRUE(joined);
        uint16_t channel = 0;
        ASSERT_TRUE(mcs_get_channel_join_confirm(mcs, joined, &channel));
        EXPECT_EQ(channel, id);
    }
    EXPECT_TRUE(mcs_put_disconnect_ultimatum(mcs));
}

} // namespace

// Records a genuine response, then has a TLS peer send it to two clients that differ only in what
// they requested.
TEST_F(RdpMcsXrdpTest, AResponseForOtherRequestedProtocolsFailsUnderTls)
{
    HALVANE_REQUIRE_TOOL("python3");
    startXrdp("security_layer=tls");
    negotiate(xrdp->port());
    ASSERT_EQ(settings->chosenProtocol, kRdpProtocolTls);
    ASSERT_TRUE(mcs_put_connect_initial(mcs));
    wStream* response = readPdu();
    ASSERT_TRUE(response);
    // Copied out because the stream belongs to the transport, which the later negotiations use
    // again.
    std::vector<uint8_t> recorded(response->data, response->data + ws_length(response));
    ASSERT_TRUE(mcs_recv_connect_response(mcs, response)) << "xrdp's own response is read";

    // xrdp saw TLS requested (standard security is no bit); a peer that replays that response to
    // a client that requested NLA as well is what a man in the middle who took NLA out of the
    // request looks like.
    const std::string all = hex(recorded.data(), recorded.size());
    const size_t core = all.find("010c0c00");
    ASSERT_NE(core, std::string::npos);
    // 16 hex digits skip the block header and the version, 4 bytes each; the little-endian 1 after
    // them is TLS alone.
    ASSERT_EQ(all.substr(core + 16, 8), "01000000");
    const std::string folder = halvane::test::rdp::rdpPkiFolder();
    struct Case {
        const char* name;
        bool nla;
        bool read;
    } cases[] = {{"the request xrdp saw", false, true}, {"NLA requested as well", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "/xrdp-response.bin";
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        std::fwrite(recorded.data(), 1, recorded.size(), out);
        std::fclose(out);
        const int port = halvane::test::freeLoopbackPort();
        halvane::test::TestDaemon peer("rdp-replay-peer");
        ASSERT_EQ(
            peer.start({"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_peer.py").string(),
                        std::to_string(port), "reply:" + file, rdpPki("server.pem"), rdpPki("server.key")},
                       port),
            "");
        negotiate(port, c.nla);
        // 3 is TLS (1) plus NLA (2). It also proves that the first request was answered: a
        // fallback to TLS would have left 1 here.
        ASSERT_EQ(settings->offeredProtocols, c.nla ? 3u : 1u);
        ASSERT_TRUE(mcs_put_connect_initial(mcs));
        wStream* replayed = readPdu();
        ASSERT_TRUE(replayed);
        LogCapture logs;
        EXPECT_EQ(mcs_recv_connect_response(mcs, replayed), c.read);
        if (!c.read)
            EXPECT_TRUE(
                logs.contains("gcc", kYLogLevelDebug,
                              "server saw requested protocols 0x00000001, the client requested 0x00000003"));
    }
}
