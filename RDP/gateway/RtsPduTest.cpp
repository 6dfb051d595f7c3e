/*
 * Checks the RTS PDU code through its public functions, comparing what the writers lay out with
 * bytes, lengths and names stated here. Small helpers build cookies, single commands and whole
 * PDUs, and one of them runs a PDU through collect and then lookup to get its table name. The
 * first tests cover the client's own PDUs, the next ones the command writers paired with the size
 * and body readers, then the signature table, and the last ones malformed PDUs and header lengths.
 * The tests share no state beyond the constant signature table, so they can run in any order.
 */
#include "RDP/gateway/RtsPdu.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives sixteen consecutive values, so 0xa0 yields a0 to af. Different starting values keep
// several cookies in one PDU distinguishable, and a swapped pair or shifted byte shows up.
rtsCookie rtsPduTestCookie(uint8_t first)
{
    rtsCookie cookie;
    for (int i = 0; i < 16; ++i)
        cookie.bytes[i] = uint8_t(first + i);
    return cookie;
}

// Spaces are skipped only between pairs, so "0000 0400" gives four bytes while a space inside a
// pair would misread it. A single digit left at the end is dropped, and a pair with no hex digit
// at its start makes stoul throw.
std::vector<uint8_t> rtsPduTestHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// An RTS PDU with the given flags and commands (each command's bytes as written), its fragment
// length set to what was laid out.
std::vector<uint8_t> rtsPduTestPdu(uint16_t flags, const std::vector<std::vector<uint8_t>>& commands)
{
    // Room for the header is taken first and filled last, because the fragment length and command
    // count are known only once the commands are appended. One 8-byte command gives 20 + 8 = 28.
    std::vector<uint8_t> pdu(kRtsCommonHeaderLength);
    for (const auto& c : commands)
        pdu.insert(pdu.end(), c.begin(), c.end());
    rts_header_write(pdu.data(), uint16_t(pdu.size()), flags, uint16_t(commands.size()));
    return pdu;
}

// The type and one 32-bit value, both little-endian. It also serves types whose body is longer
// than that: the value then lands in the body's first field, such as a padding count or an address
// type.
std::vector<uint8_t> rtsPduTestU32Command(uint32_t type, uint32_t value)
{
    std::vector<uint8_t> c(8);
    for (int i = 0; i < 4; ++i) {
        c[i] = uint8_t(type >> (8 * i));
        c[4 + i] = uint8_t(value >> (8 * i));
    }
    return c;
}

// Keeps two failures apart: a PDU that collect refuses, and a well-formed one that no table entry
// describes. The entry is dereferenced only after a nonzero id, and the name returned belongs to
// the table or is a literal, so it outlives the local signature.
const char* rtsPduTestName(const std::vector<uint8_t>& pdu)
{
    rtsSignature signature;
    if (!rts_signature_collect(&signature, pdu.data(), pdu.size())) return "(not collected)";
    const rtsSignatureEntry* entry = nullptr;
    return rts_signature_lookup(signature, &entry) ? entry->name : "(unknown)";
}

} // namespace

TEST(RtsPdu, ConnA1IsLaidOutByteForByte)
{
    // Laid out by hand from the protocol's description: RPC header (v5.0, type 20, flags 3,
    // NDR little-endian, length 76), RTS flags 0 with 4 commands, Version 1, two Cookies and
    // ReceiveWindowSize 65536.
    std::string expected = "05 00 14 03 10 00 00 00 4c 00 00 00 00 00 00 00 0000 0400"
                           " 06000000 01000000"
                           " 03000000 000102030405060708090a0b0c0d0e0f"
                           " 03000000 a0a1a2a3a4a5a6a7a8a9aaabacadaeaf"
                           " 00000000 00000100";
    // The length adds up as 20 for the header, 8 for the version, 20 for each cookie and 8 for the
    // window: 76, or 0x4c. The window 65536 is 0x00010000, hence the bytes 00 00 01 00.
    EXPECT_EQ(rts_conn_a1_pdu(rtsPduTestCookie(0x00), rtsPduTestCookie(0xa0), 65536),
              rtsPduTestHex(expected));
}

// The two rows named "(unknown)" are still collected without error; they just have no table entry,
// so adding one for either PDU means changing its row here.
TEST(RtsPdu, ClientPdusHaveTheirLengthsAndAreRecognised)
{
    rtsCookie a = rtsPduTestCookie(1), b = rtsPduTestCookie(0x20), c = rtsPduTestCookie(0x40);
    struct Case {
        std::vector<uint8_t> pdu;
        size_t length;
        uint16_t flags;
        const char* name;
    } cases[] = {
        {rts_conn_a1_pdu(a, b, 65536), 76, 0x0, "CONN/A1"},
        {rts_conn_b1_pdu(a, b, 0x40000000, 300000, c), 104, 0x0, "CONN/B1"},
        {rts_flow_ack_pdu(40000, 65536, b), 56, 0x2, "FlowControlAckWithDestination"},
        {rts_ping_pdu(), 20, 0x1, "Ping"},
        {rts_out_r1_a3_pdu(a, b, c, 65536), 96, 0x4, "OUT_R1/A3"},
        {rts_out_r2_a7_pdu(c), 56, 0x10, "(unknown)"},
        {rts_out_r2_c1_pdu(), 24, 0x1, "(unknown)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Fatal rather than a plain expectation, since the flags are read by index further down.
        ASSERT_EQ(k.pdu.size(), k.length);
        rpcCommonHeader header;
        ASSERT_TRUE(rpc_header_read(k.pdu.data(), k.pdu.size(), &header));
        EXPECT_EQ(header.ptype, kRpcPtypeRts);
        EXPECT_EQ(header.pfcFlags, 0x03);
        EXPECT_EQ(header.fragLength, k.length);
        EXPECT_EQ(header.authLength, 0);
        EXPECT_EQ(header.callId, 0u);
        // The RTS flags follow the 16-byte RPC header, low byte first. The shift binds tighter
        // than the OR, so 0x10 is read from the bytes 10 00.
        EXPECT_EQ(k.pdu[16] | k.pdu[17] << 8, k.flags);
        EXPECT_STREQ(rtsPduTestName(k.pdu), k.name);
    }
    // The acknowledgement carries the counters and the OUT channel's cookie where the proxy reads them.
    std::vector<uint8_t> ack = rts_flow_ack_pdu(40000, 65536, b);
    uint32_t received = 0, window = 0;
    rtsCookie cookie;
    // Offset 32 skips the 20-byte header, the 8 bytes of the command in front and the
    // acknowledgement's own 4-byte type. The 24 bytes left are two counters and a 16-byte cookie.
    EXPECT_EQ(
        rts_flow_control_ack_command_read(ack.data() + 32, ack.size() - 32, &received, &window, &cookie), 24);
    EXPECT_EQ(received, 40000u);
    EXPECT_EQ(window, 65536u);
    EXPECT_EQ(cookie, b);
}

TEST(RtsPdu, CommandWritersReportTheirSizeAndAgreeWithTheBodySize)
{
    rtsCookie cookie = rtsPduTestCookie(7);
    uint8_t v4[4] = {127, 0, 0, 1};
    uint8_t v6[16] = {0xfe, 0x80};
    // Lambdas without captures convert to this one pointer type, so writers with different
    // parameters fit one table and each row can be called both with and without a buffer.
    struct Case {
        const char* name;
        size_t (*write)(uint8_t*, const rtsCookie&, const uint8_t*, const uint8_t*);
        size_t size;
    } cases[] = {
        {"ReceiveWindowSize",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_receive_window_size_command_write(o, 9);
         },
         8},
        {"FlowControlAck",
         [](uint8_t* o, const rtsCookie& k, const uint8_t*, const uint8_t*) {
             return rts_flow_control_ack_command_write(o, 1, 2, k);
         },
         28},
        {"ConnectionTimeout",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_connection_timeout_command_write(o, 120000);
         },
         8},
        {"Cookie",
         [](uint8_t* o, const rtsCookie& k, const uint8_t*, const uint8_t*) {
             return rts_cookie_command_write(o, k);
         },
         20},
        {"ChannelLifetime",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_channel_lifetime_command_write(o, 1);
         },
         8},
        {"ClientKeepalive",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_client_keepalive_command_write(o, 1);
         },
         8},
        {"Version",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_version_command_write(o);
         },
         8},
        {"Empty",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_empty_command_write(o);
         },
         4},
        {"Padding",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             // 4 bytes of type, 4 of count and the 5 padding bytes make 13.
             return rts_padding_command_write(o, 5);
         },
         13},
        {"NegativeANCE",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_negative_ance_command_write(o);
         },
         4},
        {"ANCE",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_ance_command_write(o);
         },
         4},
        {"ClientAddress v4",
         [](uint8_t* o, const rtsCookie&, const uint8_t* a4, const uint8_t*) {
             // 4 bytes of type, 4 of address type, 4 of address and a 12-byte tail make 24; the
             // IPv6 row swaps in 16 address bytes and reaches 36.
             return rts_client_address_command_write(o, 0, a4);
         },
         24},
        {"ClientAddress v6",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t* a6) {
             return rts_client_address_command_write(o, 1, a6);
         },
         36},
        {"AssociationGroupId",
         [](uint8_t* o, const rtsCookie& k, const uint8_t*, const uint8_t*) {
             return rts_association_group_id_command_write(o, k);
         },
         20},
        {"Destination",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_destination_command_write(o, 3);
         },
         8},
        {"PingTrafficSentNotify",
         [](uint8_t* o, const rtsCookie&, const uint8_t*, const uint8_t*) {
             return rts_ping_traffic_sent_notify_command_write(o, 1);
         },
         8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.write(nullptr, cookie, v4, v6), k.size);
        // The bytes behind the expected size are filled with 0xEE, so a writer that runs one byte
        // too far changes the first of them.
        std::vector<uint8_t> buffer(k.size + 4, 0xEE);
        ASSERT_EQ(k.write(buffer.data(), cookie, v4, v6), k.size);
        EXPECT_EQ(buffer[k.size], 0xEE) << "wrote past its size";
        // The body size leaves out the 4-byte type, so 28 written bytes give 24. Passing exactly
        // the written size also checks that a body ending at the last byte is accepted.
        EXPECT_EQ(rts_command_body_size(buffer.data(), k.size), int(k.size) - 4);
        // Short by one byte, every body is refused.
        if (k.size > 4) EXPECT_EQ(rts_command_body_size(buffer.data(), k.size - 1), -1);
    }
    // The padding and the address's tail are zeroed; the address comes back as written.
    std::vector<uint8_t> padding(13, 0xEE), address(36, 0xEE);
    // Both buffers start as 0xEE, so zeros found afterwards must have come from the writers.
    rts_padding_command_write(padding.data(), 5);
    EXPECT_EQ(padding, rtsPduTestHex("08000000 05000000 0000000000"));
    rts_client_address_command_write(address.data(), 1, v6);
    uint32_t type = 9;
    std::vector<uint8_t> back;
    // The 32-byte body is the address type, 16 address bytes and the 12-byte tail, which therefore
    // starts at 4 + 4 + 16 = 24 in the whole command.
    EXPECT_EQ(rts_client_address_command_read(address.data() + 4, 32, &type, &back), 32);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(back, std::vector<uint8_t>(v6, v6 + 16));
    EXPECT_EQ(std::vector<uint8_t>(address.begin() + 24, address.end()), std::vector<uint8_t>(12, 0));
}

// Keep-Alive, Ping Traffic Sent Notify and FlowControlAck all have flags 0x2 and one command, so
// only the command type separates them. The last row has that same shape with a type no such entry
// lists.
TEST(RtsPdu, LookupTellsApartPdusOfTheSameFlagsAndCount)
{
    std::vector<uint8_t> ack(28, 0);
    rts_flow_control_ack_command_write(ack.data(), 1, 2, rtsPduTestCookie(0));
    struct Case {
        std::vector<uint8_t> pdu;
        const char* name;
    } cases[] = {
        {rtsPduTestPdu(0x2, {rtsPduTestU32Command(kRtsCmdClientKeepalive, 1)}), "Keep-Alive"},
        {rtsPduTestPdu(0x2, {rtsPduTestU32Command(kRtsCmdPingTrafficSentNotify, 1)}),
         "Ping Traffic Sent Notify"},
        {rtsPduTestPdu(0x2, {ack}), "FlowControlAck"},
        {rtsPduTestPdu(0x0, {rtsPduTestU32Command(kRtsCmdConnectionTimeout, 120000)}), "CONN/A3"},
        {rtsPduTestPdu(0x0, {rtsPduTestU32Command(kRtsCmdDestination, 0), rtsPduTestHex("0a000000")}),
         "OUT_R2/A5"},
        {rtsPduTestPdu(0x20, {rtsPduTestHex("0a000000")}), "OUT_R2/B3"},
        {rtsPduTestPdu(0x2, {rtsPduTestU32Command(kRtsCmdVersion, 1)}), "(unknown)"},
    };
    for (const Case& k : cases)
        EXPECT_STREQ(rtsPduTestName(k.pdu), k.name);

    // Matching compares the types as well: a Keep-Alive is no FlowControlAck.
    const rtsSignatureEntry* flowAck = nullptr;
    for (const rtsSignatureEntry* e = kRtsSignatureTable; e->id; ++e)
        if (e->id == 0x00010005) flowAck = e;
    // Stops the test before the pointer is used if no entry has the id.
    ASSERT_NE(flowAck, nullptr);
    EXPECT_TRUE(rts_signature_matches(flowAck->signature, cases[2].pdu.data(), cases[2].pdu.size()));
    EXPECT_FALSE(rts_signature_matches(flowAck->signature, cases[0].pdu.data(), cases[0].pdu.size()));
}

// The ninth command alone has another type, so it would be noticed if it overwrote one of the
// eight stored ones. The count stays 9 rather than being capped at 8.
TEST(RtsPdu, NineCommandsAreCollectedWithTheirFirstEightTypes)
{
    std::vector<std::vector<uint8_t>> commands;
    for (uint32_t i = 0; i < 9; ++i)
        commands.push_back(rtsPduTestU32Command(i == 8 ? kRtsCmdVersion : kRtsCmdDestination, i));
    std::vector<uint8_t> pdu = rtsPduTestPdu(0, commands);
    rtsSignature signature;
    ASSERT_TRUE(rts_signature_collect(&signature, pdu.data(), pdu.size()));
    EXPECT_EQ(signature.numberOfCommands, 9);
    for (uint32_t type : signature.commandTypes)
        EXPECT_EQ(type, uint32_t(kRtsCmdDestination));
    EXPECT_EQ(rts_signature_lookup(signature, nullptr), 0u);
}

TEST(RtsPdu, MalformedPdusAreRefused)
{
    // A well-formed 28-byte PDU that several cases copy and spoil in one respect.
    std::vector<uint8_t> a3 = rtsPduTestPdu(0, {rtsPduTestU32Command(kRtsCmdConnectionTimeout, 1)});
    std::vector<uint8_t> cut = a3;
    cut.resize(26); // the command's body runs past the bytes
    // Byte 8 is the low byte of the fragment length. Lowering it to 26 keeps the header consistent
    // with the bytes, so the refusal has to come from the command, which has 6 bytes left and
    // needs 8.
    cut[8] = 26;
    std::vector<uint8_t> longer = a3;
    longer[8] = 29; // a fragment length beyond the bytes given
    // 15 is one past the highest known command type.
    std::vector<uint8_t> unknown = rtsPduTestPdu(0, {rtsPduTestU32Command(15, 1)});
    // The largest count there is: adding the count field's own 4 bytes in 32 bits would wrap to 3
    // and seem to fit.
    std::vector<uint8_t> padding = rtsPduTestPdu(0, {rtsPduTestU32Command(kRtsCmdPadding, 0xFFFFFFFF)});
    // The 28 zero bytes give the address command as much room as an IPv6 body needs, so the
    // unknown address type is what gets refused. The helper counts them as a second command.
    std::vector<uint8_t> address =
        rtsPduTestPdu(0, {rtsPduTestU32Command(kRtsCmdClientAddress, 2), std::vector<uint8_t>(28)});
    std::vector<uint8_t> tooMany = a3;
    // Byte 18 is the low byte of the command count.
    tooMany[18] = 2; // two commands announced, one present
    std::vector<uint8_t> shortHeader(a3.begin(), a3.begin() + 19);
    struct Case {
        const char* name;
        const std::vector<uint8_t>& pdu;
    } cases[] = {{"cut command", cut},         {"fragment beyond bytes", longer},
                 {"type 15", unknown},         {"padding past end", padding},
                 {"address type 2", address},  {"commands past end", tooMany},
                 {"short header", shortHeader}};
    // The entry is taken by position, so the name check below guards against a reordered table.
    // The cut and overlong PDUs agree with this signature in flags, count and type, which leaves
    // only their lengths as a reason not to match.
    const rtsSignature& a3Signature = kRtsSignatureTable[2].signature;
    ASSERT_STREQ(kRtsSignatureTable[2].name, "CONN/A3");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rtsSignature signature;
        // A marker value that must survive, showing that collect leaves the caller's flags alone
        // when it refuses a PDU.
        signature.flags = 0x7777;
        EXPECT_FALSE(rts_signature_collect(&signature, k.pdu.data(), k.pdu.size()));
        EXPECT_EQ(signature.flags, 0x7777) << "a refused PDU left its signature behind";
        EXPECT_FALSE(rts_signature_matches(a3Signature, k.pdu.data(), k.pdu.size()));
    }
    halvane::test::LogCapture logs;
    rtsSignature signature;
    // Collected once more now that the capture exists; type 15 appears as 0xf in the message.
    rts_signature_collect(&signature, unknown.data(), unknown.size());
    EXPECT_TRUE(logs.contains("rts", kYLogLevelDebug, "Error: Unknown RTS Command Type: 0xf"));
}

TEST(RtsPdu, HeaderReadRefusesLengthsOutsideTheFragment)
{
    // The size is what the reader is told it has. With a 64-byte fragment, 64 - 16 = 48 is the
    // largest auth length that fits, and 49 is one too many. In the last row 16 + 0xFFFF would
    // wrap to 15 in 16 bits and seem to fit.
    struct Case {
        size_t size;
        uint16_t fragLength;
        uint16_t authLength;
        bool ok;
    } cases[] = {
        {16, 16, 0, true},  {15, 16, 0, false},  {16, 15, 0, false},      {16, 0, 0, false},
        {64, 64, 48, true}, {64, 64, 49, false}, {64, 32, 0xFFFF, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.size << " " << k.fragLength << " " << k.authLength);
        // The buffer never goes below 16 bytes, because the writer lays out a whole header even in
        // the row where the reader is told there are 15.
        std::vector<uint8_t> bytes(k.size > 16 ? k.size : 16);
        rpcCommonHeader written;
        written.ptype = 2;
        written.pfcFlags = 0x03;
        written.fragLength = k.fragLength;
        written.authLength = k.authLength;
        // Four different bytes, so one read from the wrong place changes the value.
        written.callId = 0x01020304;
        rpc_header_write(bytes.data(), written);
        rpcCommonHeader read;
        EXPECT_EQ(rpc_header_read(bytes.data(), k.size, &read), k.ok);
        if (k.ok) {
            EXPECT_EQ(read.callId, 0x01020304u);
            EXPECT_EQ(read.ptype, 2);
            EXPECT_EQ(read.authLength, k.authLength);
            // The data representation is never set above, so this checks that the struct's default
            // survives the round trip. It needs memcmp because the bytes contain zeros.
            EXPECT_EQ(memcmp(read.packedDrep, "\x10\0\0\0", 4), 0);
        }
    }
}
