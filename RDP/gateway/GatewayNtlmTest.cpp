// The gateway's NTLM context in its two flavours against gss-ntlmssp as acceptor: targets, flags
// and bindings, the three legs, and release after a failed set-up.

#include "RDP/gateway/GatewayNtlm.h"

#include "RDP/portability/sspi/NtlmExchangeForTests.h"
#include "RDP/portability/sspi/NtlmPeerForTests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using ntlm_test::ByteVector;
using ntlm_test::hexOf;
using ntlm_test::NtlmPeer;

const char* kUsers = "HALVANE:alice:Secret-1\n";

ByteVector outputOf(const rdpGatewayNtlm& ntlm)
{
    const BYTE* p = static_cast<const BYTE*>(ntlm.outputBuffer.pvBuffer);
    return ByteVector(p, p + ntlm.outputBuffer.cbBuffer);
}

// Stores a token the way the transports do: a copy the record owns.
void storeChallenge(rdpGatewayNtlm& ntlm, const ByteVector& token)
{
    void* copy = std::malloc(token.size());
    std::memcpy(copy, token.data(), token.size());
    ntlm.inputBuffers[0].pvBuffer = copy;
    ntlm.inputBuffers[0].cbBuffer = ULONG(token.size());
}

bool containsUtf16(const ByteVector& bytes, const std::string& text)
{
    ByteVector wide;
    for (char c : text) {
        wide.push_back(BYTE(c));
        wide.push_back(0);
    }
    return std::search(bytes.begin(), bytes.end(), wide.begin(), wide.end()) != bytes.end();
}

struct Flavour {
    const char* name;
    bool http;
    const char* service;
    const char* target;
    bool bindings;
};

TEST(GatewayNtlm, BothFlavoursCompleteTheThreeLegs)
{
    HALVANE_REQUIRE(ntlm_test::peerAvailable(), "gss-ntlmssp or python3-gssapi missing");
    const std::string tlsData = "tls-server-end-point:" + std::string(32, 'h');
    const ByteVector bindingBytes = ntlm_test::channelBindings(ByteVector(tlsData.begin(), tlsData.end()));
    SecPkgContext_Bindings bindings{ULONG(bindingBytes.size()),
                                    reinterpret_cast<SEC_CHANNEL_BINDINGS*>(const_cast<BYTE*>(bindingBytes.data()))};
    const Flavour flavours[] = {
        {"HTTP with bindings", true, "HTTP", "HTTP/gateway.test", true},
        {"HTTP without bindings", true, "HTTP", "HTTP/gateway.test", false},
        {"RPC", false, nullptr, "gateway.test", false},
    };
    for (const Flavour& f : flavours) {
        SCOPED_TRACE(f.name);
        std::vector<std::string> args{"accept"};
        if (f.bindings) args.insert(args.end(), {"--bindings", hexOf(ByteVector(tlsData.begin(), tlsData.end()))});
        NtlmPeer acceptor(args, kUsers);
        rdpGatewayNtlm ntlm{};
        ASSERT_TRUE(gateway_ntlm_setup(&ntlm, f.http, "alice", "HALVANE", "Secret-1", f.bindings ? &bindings : nullptr));
        EXPECT_EQ(ntlm.maxTokenSize, 2888u);
        EXPECT_EQ(ntlm.contextRequest, f.http ? 0x10u : 0x20Fu);
        ASSERT_TRUE(gateway_ntlm_set_target(&ntlm, f.service, "gateway.test"));
        EXPECT_STREQ(ntlm.targetName, f.target);

        ASSERT_TRUE(gateway_ntlm_step(&ntlm)); // the NEGOTIATE; another leg follows
        const ByteVector negotiate = outputOf(ntlm);
        ASSERT_GE(negotiate.size(), 16u);
        EXPECT_EQ(negotiate[12] & 0x20, f.http ? 0x20 : 0); // sealing only for the HTTP flavour
        std::string verb;
        const ByteVector challenge = acceptor.bytes("TOKEN " + hexOf(negotiate), &verb);
        ASSERT_EQ(verb, "TOKEN") << acceptor.last();
        storeChallenge(ntlm, challenge);

        EXPECT_FALSE(gateway_ntlm_step(&ntlm)); // the AUTHENTICATE: the last leg
        EXPECT_EQ(ntlm.inputBuffers[0].pvBuffer, nullptr); // the challenge was freed
        EXPECT_EQ(ntlm.inputDesc.cBuffers, f.bindings ? 2u : 1u);
        if (f.bindings) EXPECT_EQ(ntlm.inputBuffers[1].BufferType, SECBUFFER_CHANNEL_BINDINGS);
        EXPECT_EQ(ntlm.contextSizes.cbMaxSignature, 16u);
        const ByteVector authenticate = outputOf(ntlm);
        EXPECT_TRUE(containsUtf16(authenticate, f.target));
        acceptor.bytes("TOKEN " + hexOf(authenticate), &verb);
        EXPECT_EQ(verb, "DONE") << acceptor.last();
        gateway_ntlm_release(&ntlm);
    }
}

TEST(GatewayNtlm, ReleaseAfterAFailedSetUp)
{
    // Never set up: only the strings it holds are freed (the leak checker sees the rest).
    rdpGatewayNtlm untouched{};
    ASSERT_TRUE(gateway_ntlm_set_target(&untouched, "HTTP", "gateway.test"));
    sspi_SetAuthIdentity(&untouched.identity, "alice", "HALVANE", "Secret-1");
    gateway_ntlm_release(&untouched);
    EXPECT_EQ(untouched.targetName, nullptr);
    EXPECT_EQ(untouched.identity.Password, nullptr);

    // A user name that is not UTF-8 fails the set-up before any credentials exist.
    rdpGatewayNtlm failed{};
    EXPECT_FALSE(gateway_ntlm_setup(&failed, true, "\xff\xfe", "HALVANE", "Secret-1", nullptr));
    EXPECT_FALSE(gateway_ntlm_step(&failed)); // no credentials to step with
    gateway_ntlm_release(&failed);

    // Without a host there is no target.
    rdpGatewayNtlm noHost{};
    EXPECT_FALSE(gateway_ntlm_set_target(&noHost, "HTTP", nullptr));
    gateway_ntlm_release(&noHost);
}

} // namespace
