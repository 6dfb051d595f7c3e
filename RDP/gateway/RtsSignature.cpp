// The known RTS PDU signatures, and how a PDU is matched against, collected into and named by
// one. A lookup compares the command types too: Keep-Alive, Ping Traffic Sent Notify and
// FlowControlAck share their flags and count, and only their command tells them apart.

#include "RDP/gateway/RtsPdu.h"
#include "RDP/portability/WinLog.h"
#include "RDP/portability/wStream.h"

#include <cstdio>

namespace {

// Compares the flags and command types of an RTS PDU with known signatures. The raw bytes pass
// through one bounds check on the fragment and one walk over the commands, which both matching and
// collecting build on with a callback of their own. A collected signature can then be looked up in
// the table, which is scanned in order up to its closing entry of id 0, and the dump uses that
// lookup to put a name in the log.
uint16_t rtsSignatureGet16(const uint8_t* p)
{
    return ws_detail::load16(p, std::endian::little);
}

uint32_t rtsSignatureGet32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

// The bytes of the fragment: its length from the header, never more than were given.
bool rtsSignatureFragment(const uint8_t* pdu, size_t size, size_t* length)
{
    // The size is tested before the length field at offset 8 is read, so a short buffer is refused
    // unread. A fragment length of 60 in a buffer of 50 bytes is refused too; one of 40 is
    // accepted, and the walk then stops at 40.
    if (size < kRtsCommonHeaderLength) return false;
    size_t fragLength = rtsSignatureGet16(pdu + 8);
    if (fragLength < kRtsCommonHeaderLength || fragLength > size) return false;
    *length = fragLength;
    return true;
}

// Walks the commands from the end of the RTS header, calling `visit(index, type)` for each one
// below `limit`; false when a command lies outside the fragment or is of an unknown type.
template <class Visit> bool rtsSignatureWalk(const uint8_t* pdu, size_t length, size_t limit, Visit visit)
{
    size_t at = kRtsCommonHeaderLength;
    for (size_t index = 0; index < limit; ++index) {
        // The body size is asked for with the bytes left in the fragment, before the type is read,
        // so a truncated command ends the walk here. It leaves out the 4-byte type: a body of 4
        // moves the walk on by 8.
        int body = rts_command_body_size(pdu + at, length - at);
        if (body < 0) return false;
        // A visitor that returns false ends the walk with false, which is how a mismatch is
        // reported.
        if (!visit(index, rtsSignatureGet32(pdu + at))) return false;
        at += 4 + size_t(body);
    }
    return true;
}

bool rtsSignatureSame(const rtsSignature& a, const rtsSignature& b)
{
    if (a.flags != b.flags || a.numberOfCommands != b.numberOfCommands) return false;
    // The count may exceed what the array holds, because a collected signature keeps the PDU's own
    // number. The comparison is therefore limited to the stored types.
    size_t count =
        a.numberOfCommands < kRtsSignatureMaxCommands ? a.numberOfCommands : kRtsSignatureMaxCommands;
    for (size_t i = 0; i < count; ++i)
        if (a.commandTypes[i] != b.commandTypes[i]) return false;
    return true;
}

} // namespace

// clang-format off
const rtsSignatureEntry kRtsSignatureTable[] = {
    {0x10000001, {0x0, 4, {6, 3, 3, 0}}, "CONN/A1"},
    {0x10000002, {0x10, 5, {6, 3, 3, 4, 0}}, "CONN/A2"},
    {0x10000003, {0x0, 1, {2}}, "CONN/A3"},
    {0x20000001, {0x0, 6, {6, 3, 3, 4, 5, 12}}, "CONN/B1"},
    {0x20000002, {0x8, 7, {6, 3, 3, 0, 2, 12, 11}}, "CONN/B2"},
    {0x20000003, {0x0, 2, {0, 6}}, "CONN/B3"},
    {0x40000001, {0x0, 3, {6, 0, 2}}, "CONN/C1"},
    {0x40000002, {0x0, 3, {6, 0, 2}}, "CONN/C2"},
    {0x01000001, {0x4, 4, {6, 3, 3, 3}}, "IN_R1/A1"},
    {0x01000002, {0x0, 4, {6, 3, 3, 3}}, "IN_R1/A2"},
    {0x01000003, {0x0, 4, {13, 6, 0, 2}}, "IN_R1/A3"},
    {0x01000004, {0x0, 4, {13, 6, 0, 2}}, "IN_R1/A4"},
    {0x01000005, {0x0, 1, {3}}, "IN_R1/A5"},
    {0x01000006, {0x0, 1, {3}}, "IN_R1/A6"},
    {0x02000001, {0x0, 1, {7}}, "IN_R1/B1"},
    {0x02000002, {0x0, 1, {0}}, "IN_R1/B2"},
    {0x04000001, {0x4, 4, {6, 3, 3, 3}}, "IN_R2/A1"},
    {0x04000002, {0x0, 1, {3}}, "IN_R2/A2"},
    {0x04000003, {0x0, 1, {13}}, "IN_R2/A3"},
    {0x04000004, {0x0, 1, {13}}, "IN_R2/A4"},
    {0x04000005, {0x0, 1, {3}}, "IN_R2/A5"},
    {0x00100001, {0x4, 1, {13}}, "OUT_R1/A1"},
    {0x00100002, {0x4, 1, {13}}, "OUT_R1/A2"},
    {0x00100003, {0x4, 5, {6, 3, 3, 3, 0}}, "OUT_R1/A3"},
    {0x00100004, {0x14, 7, {6, 3, 3, 3, 4, 0, 2}}, "OUT_R1/A4"},
    {0x00100005, {0x10, 3, {13, 6, 2}}, "OUT_R1/A5"},
    {0x00100006, {0x10, 3, {13, 6, 2}}, "OUT_R1/A6"},
    {0x00100007, {0x10, 2, {13, 3}}, "OUT_R1/A7"},
    {0x00100008, {0x10, 2, {13, 3}}, "OUT_R1/A8"},
    {0x00100009, {0x0, 1, {10}}, "OUT_R1/A9"},
    {0x0010000A, {0x0, 1, {10}}, "OUT_R1/A10"},
    {0x0010000B, {0x0, 1, {10}}, "OUT_R1/A11"},
    {0x00200001, {0x4, 1, {13}}, "OUT_R2/A1"},
    {0x00200002, {0x4, 1, {13}}, "OUT_R2/A2"},
    {0x00200003, {0x4, 5, {6, 3, 3, 3, 0}}, "OUT_R2/A3"},
    {0x00200004, {0x0, 1, {3}}, "OUT_R2/A4"},
    {0x00200005, {0x0, 2, {13, 10}}, "OUT_R2/A5"},
    {0x00200006, {0x0, 2, {13, 10}}, "OUT_R2/A6"},
    {0x00200007, {0x0, 3, {13, 3, 6}}, "OUT_R2/A7"},
    {0x00200008, {0x10, 2, {13, 3}}, "OUT_R2/A8"},
    {0x00400001, {0x0, 1, {10}}, "OUT_R2/B1"},
    {0x00400002, {0x0, 1, {9}}, "OUT_R2/B2"},
    {0x00400003, {0x20, 1, {10}}, "OUT_R2/B3"},
    {0x00800001, {0x1, 1, {0}}, "OUT_R2/C1"},
    {0x00010001, {0x2, 1, {5}}, "Keep-Alive"},
    {0x00010002, {0x2, 1, {14}}, "Ping Traffic Sent Notify"},
    {0x00010003, {0x40, 0, {}}, "Echo"},
    {0x00010004, {0x1, 0, {}}, "Ping"},
    {0x00010005, {0x2, 1, {1}}, "FlowControlAck"},
    {0x00010006, {0x2, 2, {13, 1}}, "FlowControlAckWithDestination"},
    {0, {}, nullptr},
};
// clang-format on

bool rts_signature_matches(const rtsSignature& signature, const uint8_t* pdu, size_t size)
{
    size_t length = 0;
    // The fragment check must come first, as the flags at 16 and the count at 18 are read without
    // a further test.
    if (!rtsSignatureFragment(pdu, size, &length)) return false;
    if (rtsSignatureGet16(pdu + 16) != signature.flags) return false;
    uint16_t count = rtsSignatureGet16(pdu + 18);
    if (count != signature.numberOfCommands) return false;
    // The callback indexes commandTypes by command, so a count above the array's size has to be
    // refused before the walk.
    if (count > kRtsSignatureMaxCommands) return false;
    // With a count of 0, as for Ping, nothing is visited and the flags and count alone decide.
    // Bytes after the last counted command are not looked at.
    return rtsSignatureWalk(pdu, length, count, [&](size_t index, uint32_t type) {
        return type == signature.commandTypes[index];
    });
}

bool rts_signature_collect(rtsSignature* signature, const uint8_t* pdu, size_t size)
{
    size_t length = 0;
    if (!rtsSignatureFragment(pdu, size, &length)) return false;
    // Filled as a local and copied out at the end, so the caller's signature is unchanged when the
    // PDU is refused.
    rtsSignature collected;
    collected.flags = rtsSignatureGet16(pdu + 16);
    collected.numberOfCommands = rtsSignatureGet16(pdu + 18);
    // A longer PDU is still collected: its real count stays, with the types that fit. The table's
    // largest count is 7, so such a signature finds no entry there.
    size_t limit = collected.numberOfCommands < kRtsSignatureMaxCommands ? collected.numberOfCommands
                                                                         : kRtsSignatureMaxCommands;
    bool whole = rtsSignatureWalk(pdu, length, limit, [&](size_t index, uint32_t type) {
        collected.commandTypes[index] = type;
        return true;
    });
    if (!whole) return false;
    *signature = collected;
    return true;
}

// The first equal entry wins, and several entries are equal: CONN/C1 and CONN/C2 both hold flags 0
// and types 6, 0, 2, so either PDU is answered with 0x40000001. The table's order therefore
// matters. When nothing matches the result is 0 and `entry` is left as it was, which is why no
// real entry may use id 0.
uint32_t rts_signature_lookup(const rtsSignature& signature, const rtsSignatureEntry** entry)
{
    for (const rtsSignatureEntry* e = kRtsSignatureTable; e->id != 0; ++e) {
        if (!rtsSignatureSame(signature, e->signature)) continue;
        if (entry) *entry = e;
        return e->id;
    }
    return 0;
}

void rts_signature_dump(const rtsSignature& signature)
{
    wpl_log("hrdp.gateway", kYLogLevelDebug, "RTS PDU Signature: Flags: 0x%04X NumberOfCommands: %d\n", signature.flags,
            int(signature.numberOfCommands));
    const rtsSignatureEntry* entry = nullptr;
    // The name is read only after a successful lookup, since `entry` is null otherwise.
    if (rts_signature_lookup(signature, &entry)) wpl_log("hrdp.gateway", kYLogLevelDebug, "Identified %s RTS PDU\n", entry->name);
}
