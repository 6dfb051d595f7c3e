// The NTLM package against gss-ntlmssp (through python-gssapi) in both roles: the exchange with
// its MIC and channel bindings, refusals, and sealed messages in both directions.

#include "RDP/portability/sspi/Ntlm.h"
#include "RDP/portability/sspi/NtlmExchangeForTests.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using ntlm_test::ByteVector;
using ntlm_test::hexOf;
using ntlm_test::NtlmPeer;
using ntlm_test::SspiSide;

const char* kUsers = "HALVANE:alice:Secret-1\n";

#define REQUIRE_PEER() HALVANE_REQUIRE(ntlm_test::peerAvailable(), "gss-ntlmssp or python3-gssapi missing")

ByteVector text(const std::string& s)
{
    return ByteVector(s.begin(), s.end());
}

// Our client against the peer's acceptor; true when the acceptor completes.
bool authenticate(SspiSide& client, NtlmPeer& acceptor, const ByteVector* bindings, std::string* failure)
{
    ByteVector negotiate, authenticate;
    if (client.step(nullptr, &negotiate) != SEC_I_CONTINUE_NEEDED) return false;
    std::string verb;
    ByteVector challenge = acceptor.bytes("TOKEN " + hexOf(negotiate), &verb);
    if (verb != "TOKEN") {
        *failure = acceptor.last();
        return false;
    }
    const SECURITY_STATUS status = client.step(&challenge, &authenticate, bindings);
    if (status != SEC_I_COMPLETE_NEEDED) {
        *failure = "client status " + std::to_string(status);
        return false;
    }
    acceptor.bytes("TOKEN " + hexOf(authenticate), &verb);
    *failure = acceptor.last();
    return verb == "DONE";
}

TEST(NtlmPeer, ClientCompletesWithTheAcceptorWithAndWithoutBindings)
{
    REQUIRE_PEER();
    const ByteVector cbData = text("tls-server-end-point:0123456789abcdef0123456789abcdef");
    const ByteVector bindings = ntlm_test::channelBindings(cbData);
    struct Case {
        const char* name;
        bool clientBindings;
        bool acceptorBindings;
        bool accepted;
    } cases[] = {
        {"no bindings", false, false, true},
        {"bindings on both sides", true, true, true},
        // All-zero bindings hash: the client had none to give, which the acceptor lets pass.
        {"bindings only on the acceptor", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"accept"};
        if (c.acceptorBindings) args.insert(args.end(), {"--bindings", hexOf(cbData)});
        NtlmPeer acceptor(args, kUsers);
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        std::string failure;
        EXPECT_EQ(authenticate(client, acceptor, c.clientBindings ? &bindings : nullptr, &failure), c.accepted)
            << failure;
    }
}

TEST(NtlmPeer, AcceptorRefusesWrongPasswordAndOtherBindings)
{
    REQUIRE_PEER();
    {
        NtlmPeer acceptor({"accept"}, kUsers);
        SspiSide client(false, "alice", "HALVANE", "Secret-2");
        std::string failure;
        EXPECT_FALSE(authenticate(client, acceptor, nullptr, &failure));
        EXPECT_NE(failure.find("ERROR"), std::string::npos) << failure;
    }
    {
        NtlmPeer acceptor({"accept", "--bindings", hexOf(text("the acceptor's channel"))}, kUsers);
        SspiSide client(false, "alice", "HALVANE", "Secret-1");
        const ByteVector ours = ntlm_test::channelBindings(text("another channel"));
        std::string failure;
        EXPECT_FALSE(authenticate(client, acceptor, &ours, &failure));
        EXPECT_NE(failure.find("ERROR"), std::string::npos) << failure;
    }
}

TEST(NtlmPeer, SealedMessagesPassBothWays)
{
    REQUIRE_PEER();
    NtlmPeer acceptor({"accept"}, kUsers);
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    std::string failure;
    ASSERT_TRUE(authenticate(client, acceptor, nullptr, &failure)) << failure;

    for (ULONG sequence = 0; sequence < 3; ++sequence) {
        SCOPED_TRACE(sequence);
        const ByteVector plain = text("message " + std::to_string(sequence) + " from the client");
        ByteVector wrapped;
        ASSERT_EQ(client.seal(sequence, plain, &wrapped), SEC_E_OK);
        EXPECT_NE(ByteVector(wrapped.begin() + 16, wrapped.end()), plain); // sealed, not only signed
        EXPECT_EQ(acceptor.bytes("UNWRAP " + hexOf(wrapped)), plain) << acceptor.last();

        const ByteVector reply = text("reply " + std::to_string(sequence) + " from the server");
        const ByteVector theirs = acceptor.bytes("WRAP " + hexOf(reply));
        ASSERT_FALSE(theirs.empty()) << acceptor.last();
        ByteVector opened;
        EXPECT_EQ(client.unseal(sequence, theirs, &opened), SEC_E_OK);
        EXPECT_EQ(opened, reply);
    }
}

// Signatures without sealing: ours checked by the peer's verify_mic, the peer's get_mic by ours.
TEST(NtlmPeer, SignaturesPassBothWays)
{
    REQUIRE_PEER();
    NtlmPeer acceptor({"accept"}, kUsers);
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    std::string failure;
    ASSERT_TRUE(authenticate(client, acceptor, nullptr, &failure)) << failure;
    for (ULONG sequence = 0; sequence < 2; ++sequence) {
        SCOPED_TRACE(sequence);
        ByteVector data = text("signed " + std::to_string(sequence));
        BYTE signature[16] = {};
        SecBuffer buffers[2] = {{ULONG(data.size()), SECBUFFER_DATA, data.data()}, {16, SECBUFFER_TOKEN, signature}};
        SecBufferDesc desc{0, 2, buffers};
        ASSERT_EQ(MakeSignature(client.context(), 0, &desc, sequence), SEC_E_OK);
        EXPECT_EQ(data, text("signed " + std::to_string(sequence)));
        EXPECT_EQ(acceptor.ask("VERIFY " + hexOf(ByteVector(signature, signature + 16)) + " " + hexOf(data)), "OK");

        ByteVector theirs = acceptor.bytes("MIC " + hexOf(data));
        ASSERT_EQ(theirs.size(), 16u) << acceptor.last();
        std::memcpy(signature, theirs.data(), 16);
        EXPECT_EQ(VerifySignature(client.context(), &desc, sequence, nullptr), SEC_E_OK);
    }
}

TEST(NtlmPeer, AlteredWrappedMessageIsRefused)
{
    REQUIRE_PEER();
    NtlmPeer acceptor({"accept"}, kUsers);
    SspiSide client(false, "alice", "HALVANE", "Secret-1");
    std::string failure;
    ASSERT_TRUE(authenticate(client, acceptor, nullptr, &failure)) << failure;
    ByteVector theirs = acceptor.bytes("WRAP " + hexOf(text("pay 10 to bob")));
    ASSERT_GT(theirs.size(), 20u);
    theirs[18] ^= 0x01;
    ByteVector opened;
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(client.unseal(0, theirs, &opened), SEC_E_MESSAGE_ALTERED);
    const std::string lines = diagnostics->messagesOf("hrdp.sspi");
    EXPECT_NE(lines.find("signature verification failed, something nasty is going on!\n"), std::string::npos);
    EXPECT_NE(lines.find("Expected Signature:\n"), std::string::npos);
    EXPECT_NE(lines.find("Actual Signature:\n"), std::string::npos);
}

// Our acceptor against the peer's initiator.
bool acceptFrom(NtlmPeer& initiator, SspiSide& server, SECURITY_STATUS* last)
{
    std::string verb;
    const ByteVector negotiate = initiator.bytes("START", &verb);
    ByteVector challenge, none;
    if (verb != "TOKEN" || server.step(&negotiate, &challenge) != SEC_I_CONTINUE_NEEDED) return false;
    ByteVector authenticate = initiator.bytes("TOKEN " + hexOf(challenge), &verb);
    if (verb != "DONE") return false;
    *last = server.step(&authenticate, &none);
    return *last == SEC_I_COMPLETE_NEEDED;
}

// gss-ntlmssp 1.2 sends no MIC as initiator (its MsvAvFlags is 0), so the acceptor's MIC check
// is shown with our own client below, whose MIC the peer's acceptor checks above.
TEST(NtlmPeer, ServerRoleCompletesWithTheInitiator)
{
    REQUIRE_PEER();
    const std::vector<std::string> initiate{"initiate", "--user", "alice", "--domain", "HALVANE",
                                            "--password", "Secret-1"};
    {
        NtlmPeer initiator(initiate, "");
        SspiSide server(true, "alice", "HALVANE", "Secret-1", ASC_REQ_CONFIDENTIALITY);
        SECURITY_STATUS status = 0;
        ASSERT_TRUE(acceptFrom(initiator, server, &status)) << std::hex << status << initiator.last();

        // Messages both ways over the keys the exchange made.
        const ByteVector theirs = initiator.bytes("WRAP " + hexOf(text("from the initiator")));
        ByteVector opened;
        EXPECT_EQ(server.unseal(0, theirs, &opened), SEC_E_OK);
        EXPECT_EQ(opened, text("from the initiator"));
        ByteVector wrapped;
        ASSERT_EQ(server.seal(0, text("from our acceptor"), &wrapped), SEC_E_OK);
        EXPECT_EQ(initiator.bytes("UNWRAP " + hexOf(wrapped)), text("from our acceptor")) << initiator.last();
    }
    {
        // A password the server does not hold: the response proves nothing and is refused.
        NtlmPeer initiator(initiate, "");
        SspiSide server(true, "alice", "HALVANE", "Other-1", ASC_REQ_CONFIDENTIALITY);
        SECURITY_STATUS status = 0;
        EXPECT_FALSE(acceptFrom(initiator, server, &status));
        EXPECT_EQ(status, SEC_E_LOGON_DENIED);
    }
}

} // namespace
