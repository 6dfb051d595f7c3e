// Server redirection packets, in the share control form and in the SEC_REDIRECTION_PKT form under
// standard security: their fields by their flags, LB_NOREDIRECT read without leaving, and the
// packets cut short that must be refused.

#include "RDP/core/RdpRedirection.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/core/RdpShare.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::joined;
using halvane::test::rdp::PduBytes;
using halvane::test::rdp::putU16;
using halvane::test::rdp::putU32;
using halvane::test::rdp::serverPdu;

// Writes a 4-byte length that counts bytes, not characters, then one 16-bit unit per character
// with no terminator: "HOME" becomes 8, 0, 0, 0 and eight text bytes. Each char is widened by
// itself, so the helper suits ASCII text only.
PduBytes unicodeField(const std::string& text)
{
    PduBytes b;
    putU32(b, uint32_t(text.size() * 2));
    for (char c : text)
        putU16(b, uint8_t(c));
    return b;
}

// Same length prefix as unicodeField, but the bytes follow as they are; the load-balance info and
// the password cookie use it.
PduBytes bytesField(const PduBytes& bytes)
{
    PduBytes b;
    putU32(b, uint32_t(bytes.size()));
    return joined({b, bytes});
}

// The packet with its 8 padding bytes unless told otherwise.
PduBytes packet(uint32_t flags, const PduBytes& fields, bool padding = true)
{
    PduBytes b;
    putU16(b, 0x0400);
    // The length covers the 12 header bytes (2 + 2 + 4 + 4), the fields and the padding. For the
    // user name "other" that is 12 + 14 + 8 = 34.
    putU16(b, uint32_t(12 + fields.size() + (padding ? 8 : 0)));
    putU32(b, 0x2A);
    putU32(b, flags);
    return joined({b, fields, padding ? PduBytes(8, 0) : PduBytes{}});
}

// Puts two bytes before the packet and one pad byte after it, then a 6-byte header whose length
// includes itself: a 34-byte packet gives a 37-byte body and a length of 43.
PduBytes shareControlForm(const PduBytes& redirection)
{
    PduBytes body = joined({{0, 0}, redirection, {0}});
    PduBytes header;
    putU16(header, uint32_t(6 + body.size()));
    // The PDU type, 10, sits in the low four bits and the protocol version in the bits above, so
    // the value written is 0x1A.
    putU16(header, 10 | 0x10);
    putU16(header, 1002);
    return serverPdu(joined({header, body}));
}

class RdpRedirectionTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    // Taking the bytes by value gives the stream a writable buffer that stays alive until
    // rdp_incoming_pdu has returned.
    int32_t receive(PduBytes bytes)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        return rdp_incoming_pdu(core, s.get());
    }
};

TEST_F(RdpRedirectionTest, FieldsAreReadByTheirFlags)
{
    // The fields carry no tags of their own, so they must stand in the order the reader takes
    // them, which here is that of rising flag bits. The NetBIOS name has no flag below and so has
    // no bytes here.
    const PduBytes fields = joined({unicodeField("127.0.0.2"), bytesField({'t', 'o', 'k'}), unicodeField("tester"),
                                    unicodeField("HOME"), bytesField({1, 2, 3, 4}), unicodeField("host.test"),
                                    [] {
                                        // The list opens with two 32-bit values, and the second is
                                        // the number of addresses. The first is 0 and both
                                        // addresses are still expected, so the count has to
                                        // decide.
                                        PduBytes list;
                                        putU32(list, 0);
                                        putU32(list, 2);
                                        return joined({list, unicodeField("127.0.0.3"), unicodeField("::1")});
                                    }()});
    const uint32_t flags = kLbTargetNetAddress | kLbLoadBalanceInfo | kLbUsername | kLbDomain | kLbPassword |
                           kLbTargetFqdn | kLbTargetNetAddresses | kLbNoRedirect;
    // The capture has to exist before the packet is received, as the field log lines checked below
    // are written during the read.
    LogCapture logs;
    EXPECT_EQ(receive(shareControlForm(packet(flags, fields))), 0) << "LB_NOREDIRECT: read, not followed";
    const rdpRedirection& r = core->redirection.record;
    EXPECT_EQ(r.sessionId, 0x2Au);
    EXPECT_STREQ(r.targetNetAddress->UTF8String(), "127.0.0.2");
    EXPECT_EQ(r.loadBalanceInfo, (std::vector<uint8_t>{'t', 'o', 'k'}));
    EXPECT_STREQ(r.username->UTF8String(), "tester");
    EXPECT_STREQ(r.domain->UTF8String(), "HOME");
    EXPECT_EQ(r.passwordCookie, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_STREQ(r.targetFqdn->UTF8String(), "host.test");
    ASSERT_EQ(r.targetNetAddresses.size(), 2u);
    EXPECT_STREQ(r.targetNetAddresses[1]->UTF8String(), "::1");
    EXPECT_TRUE(logs.contains("redirection", kYLogLevelDebug, "username: tester"));
    EXPECT_TRUE(logs.contains("redirection", kYLogLevelDebug, "password_cookie:"));
    for (const auto& record : logs.records())
        EXPECT_EQ(record.message.find("01 02 03 04"), std::string::npos) << "the cookie is never logged";
}

TEST_F(RdpRedirectionTest, TheSecurityHeaderFormUnderStandardSecurity)
{
    // Selects the form that begins with security flags. In the share control form the same first
    // two bytes would be the total length.
    settings->useStandardSecurity = true;
    const PduBytes redirection = packet(kLbNoRedirect | kLbUsername, unicodeField("other"));
    // The packet's own flags (0x0400) are the security header's; a pad byte follows.
    const PduBytes pdu = serverPdu(joined({redirection, {0}}));
    EXPECT_EQ(receive(pdu), 0) << "the reader's result, not a failure whatever it returned";
    EXPECT_STREQ(core->redirection.record.username->UTF8String(), "other");
}

TEST_F(RdpRedirectionTest, ARedirectionElsewhereIsLeftForTheConnectionLoop)
{
    // Read inside the receive callback, followed only once the callback has returned.
    EXPECT_EQ(receive(shareControlForm(packet(kLbTargetNetAddress, unicodeField("127.0.0.2")))), 0);
    EXPECT_TRUE(core->redirection.pending);
}

// What a record puts into the next connection's settings and negotiation.
TEST_F(RdpRedirectionTest, TheRecordAimsTheNextConnection)
{
    struct Case {
        const char* name;
        uint32_t flags;
        const char* host;     // serverHost afterwards
        bool routingToken;    // the load-balance info is the negotiation's routing token
        bool applies;
    } cases[] = {
        {"net address before the names", kLbTargetNetAddress | kLbTargetFqdn | kLbTargetNetbiosName, "127.0.0.2", false, true},
        {"FQDN before the NetBIOS name", kLbTargetFqdn | kLbTargetNetbiosName, "host.test", false, true},
        {"NetBIOS name", kLbTargetNetbiosName, "HOSTNB", false, true},
        {"load-balance info keeps the host", kLbLoadBalanceInfo | kLbTargetNetAddress, "first.test", true, true},
        {"no target", kLbUsername, "first.test", false, false},
    };
    // The fixture is rebuilt for each case because applying a record changes the settings and the
    // negotiation; a host or token left from one case would decide the next. TearDown comes first
    // since the framework has already run SetUp once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The host string is heap memory owned by the settings, so the old one is freed and the
        // new one comes from strdup, which matches a later free.
        std::free(settings->serverHost);
        settings->serverHost = strdup("first.test");
        rdpRedirection& r = core->redirection.record;
        // Every target field below is filled in for every case, so the flags alone decide which
        // one is used. The three flags added here also let the user, domain and cookie be checked
        // in each case that applies.
        r.redirectionFlags = c.flags | kLbUsername | kLbDomain | kLbPassword;
        r.sessionId = 9;
        r.targetNetAddress = YString::stringWithUTF8String("127.0.0.2");
        r.targetFqdn = YString::stringWithUTF8String("host.test");
        r.targetNetBiosName = YString::stringWithUTF8String("HOSTNB");
        // Five bytes with the line ending, the routing token length expected below.
        r.loadBalanceInfo = {'t', 'o', 'k', '\r', '\n'};
        r.username = YString::stringWithUTF8String("alice");
        r.domain = YString::stringWithUTF8String("FARM");
        r.passwordCookie = {1, 2, 3, 4};
        LogCapture logs;
        EXPECT_EQ(rdp_redirection_apply(core), c.applies);
        EXPECT_STREQ(settings->serverHost, c.host);
        EXPECT_EQ(core->nego->routingTokenLength, c.routingToken ? 5u : 0u);
        if (!c.applies) {
            // The flags are logged in decimal: 0x4 + 0x8 + 0x10 is 28. Nothing further is checked
            // for a record without a target.
            EXPECT_TRUE(logs.contains("rdpConnection", kYLogLevelInfo, "redirection packet flags 28"));
            continue;
        }
        EXPECT_EQ(settings->redirectionSessionId, 9u);
        EXPECT_STREQ(settings->username, "alice");
        EXPECT_STREQ(settings->domain, "FARM");
        ASSERT_EQ(settings->redirectPasswordCookieSize, 4u);
        EXPECT_EQ(settings->redirectPasswordCookie[3], 4);
    }
}

TEST_F(RdpRedirectionTest, PacketsCutShortAreRefused)
{
    // A list that announces two addresses: the first is complete, the second claims 8 bytes and
    // brings 2.
    PduBytes secondCut;
    putU32(secondCut, 0);
    putU32(secondCut, 2);
    secondCut = joined({secondCut, unicodeField("127.0.0.3"), {8, 0, 0, 0, 'a', 0}});
    // Each packet breaks off at another point: at the padding, inside the address list, inside a
    // user name that claims 200 bytes, and after 6 of the 12 header bytes.
    struct Case {
        const char* name;
        PduBytes redirection;
    } cases[] = {
        {"no padding", packet(kLbNoRedirect, {}, false)},
        {"second target address cut short", packet(kLbNoRedirect | kLbTargetNetAddresses, secondCut, false)},
        {"user name longer than the packet", packet(kLbNoRedirect | kLbUsername, {200, 0, 0, 0, 'a', 0})},
        {"header only", PduBytes{0, 4, 10, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<wStream> s = YMake<wStream>();
        PduBytes bytes = c.redirection;
        s->initWithBuffer(bytes.data(), bytes.size(), false);
        // A fresh record goes straight to the reader, so its own bool is tested and not the result
        // of the receive path.
        rdpRedirection record;
        EXPECT_FALSE(rdp_redirection_read(&record, s.get()));
    }
}

} // namespace
