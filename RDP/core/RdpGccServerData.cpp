// The server side of the conference as the client reads it: the create response and the server
// data blocks.

#include "RDP/core/RdpGcc.h"

#include "RDP/update/RdpCertificate.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/encoding/Per.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRdpGccServerDataTag = "gcc";
constexpr unsigned char kServerKey[] = "McDn";

bool knownMethod(uint32_t method)
{
    return method == 0 || method == 1 || method == 2 || method == 8 || method == 0x10;
}

const char* methodText(uint32_t method)
{
    switch (method) {
    case 0:
        return "Server rdp encryption method: NONE";
    case 1:
        return "Server rdp encryption method: 40BIT";
    case 2:
        return "Server rdp encryption method: 128BIT";
    case 8:
        return "Server rdp encryption method: 56BIT";
    default:
        return "Server rdp encryption method: FIPS";
    }
}

// 1: a level with keys to read, 0: no security at all, -1: refused.
int checkLevel(uint32_t level, uint32_t method)
{
    if (level >= 1 && level <= 3 && method != 0) return 1;
    if (level == 4 && method == 0x10) return 1;
    if (level == 0 && method == 0) return 0;
    if (level > 4) rdp_log(kRdpGccServerDataTag, "Received unknown encryption level %08X", level);
    rdp_log(kRdpGccServerDataTag, "Received invalid cryptographic configuration (level=0x%08X method=0x%08X)", level, method);
    return -1;
}

uint8_t* copyOut(wStream* s, uint32_t length)
{
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(length));
    if (bytes) ws_get_bytes(s, bytes, length);
    return bytes;
}

// Server random and certificate, each replacing what the settings held.
bool readKeys(wStream* s, rdpClientSettings* settings)
{
    if (!ws_has(s, 8)) return false;
    const uint32_t randomLength = ws_get_u32(s);
    const uint32_t certificateLength = ws_get_u32(s);
    // Key derivation takes exactly 32 bytes of server random.
    if (randomLength != kGccServerRandomLength || certificateLength == 0 ||
        uint64_t(randomLength) + certificateLength > ws_remaining(s)) {
        rdp_log(kRdpGccServerDataTag, "server random of %u bytes and certificate of %u bytes in %u bytes", randomLength,
                certificateLength, uint32_t(ws_remaining(s)));
        return false;
    }
    uint8_t* random = copyOut(s, randomLength);
    uint8_t* certificateBytes = copyOut(s, certificateLength);
    rdpServerCertificate* certificate = certificate_create();
    if (!random || !certificateBytes || !certificate) {
        std::free(random);
        std::free(certificateBytes);
        certificate_destroy(certificate);
        return false;
    }
    std::free(settings->serverRandomBytes);
    settings->serverRandomBytes = random;
    settings->serverRandomSize = randomLength;
    std::free(settings->serverCertificateBytes);
    settings->serverCertificateBytes = certificateBytes;
    settings->serverCertificateSize = certificateLength;
    certificate_destroy(settings->serverCertificateInfo);
    settings->serverCertificateInfo = certificate;
    return certificate_parse_server_certificate(certificate, certificateBytes, certificateLength);
}

bool fail(const char* text)
{
    rdp_log(kRdpGccServerDataTag, "%s", text);
    return false;
}

bool readBlock(wStream* s, rdpMcs* mcs, rdpClientSettings* settings, uint16_t type)
{
    switch (type) {
    case kGccServerCore:
        return gcc_read_server_core_data(s, settings) ||
               fail("gcc_read_server_data_blocks: gcc_read_server_core_data failed\n");
    case kGccServerSecurity:
        return gcc_read_server_security_data(s, settings) ||
               fail("gcc_read_server_data_blocks: gcc_read_server_security_data failed\n");
    case kGccServerNetwork:
        return gcc_read_server_network_data(s, settings) ||
               fail("gcc_read_server_data_blocks: gcc_read_server_network_data failed\n");
    case kGccServerMessageChannel:
        if (!ws_has(s, 2))
            return fail("gcc_read_server_data_blocks: gcc_read_server_message_channel_data failed");
        mcs->messageChannelId = ws_get_u16(s);
        return true;
    case kGccServerMultitransport:
        if (!ws_has(s, 4))
            return fail("gcc_read_server_data_blocks: gcc_read_server_multitransport_channel_data failed");
        return true;
    default:
        rdp_log(kRdpGccServerDataTag, "gcc_read_server_data_blocks: ignoring type=%hu\n", type);
        return true;
    }
}

} // namespace

bool gcc_read_server_core_data(wStream* s, rdpClientSettings* settings)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t version = ws_get_u32(s);
    // A server that was asked for standard RDP security alone may leave the echo of the request
    // out (xrdp does); there is then nothing it could hide. Any other request must come back.
    if (!ws_has(s, 4) && settings->offeredProtocols != 0) return false;
    const uint32_t requested = ws_has(s, 4) ? ws_get_u32(s) : 0;
    // The protocols the server saw us request: a difference means someone on the way changed the
    // request before TLS protected it (taking NLA out, say), so the connection must not go on.
    if (requested != settings->offeredProtocols) {
        rdp_log(kRdpGccServerDataTag, "server saw requested protocols 0x%08X, the client requested 0x%08X", requested,
                settings->offeredProtocols);
        return false;
    }
    if (version == 0x00080001 && settings->rdpRevision > 4) settings->rdpRevision = 4;
    if (version == 0x00080004 && settings->rdpRevision <= 4) settings->rdpRevision = 7;
    if (version == 0x00080005) rdp_log(kRdpGccServerDataTag, "server RDP version 10.0");
    if (version == 0x00080006) rdp_log(kRdpGccServerDataTag, "server RDP version 10.1");
    if (version == 0x00080007) rdp_log(kRdpGccServerDataTag, "server RDP version 10.2");
    return true;
}

bool gcc_read_server_security_data(wStream* s, rdpClientSettings* settings)
{
    if (!ws_has(s, 8)) return false;
    const uint32_t method = ws_get_u32(s);
    const uint32_t level = ws_get_u32(s);
    settings->serverEncryptionLevel = level;
    if (!knownMethod(method)) {
        rdp_log(kRdpGccServerDataTag, "Received unknown encryption method %08X", method);
        return false;
    }
    rdp_log(kRdpGccServerDataTag, "%s", methodText(method));
    if (settings->useStandardSecurity && !(settings->encryptionMethod & method))
        rdp_log(kRdpGccServerDataTag, "Server uses non-advertised encryption method 0x%08X", method);
    settings->encryptionMethod = method;
    const int checked = checkLevel(level, method);
    if (checked < 0) return false;
    if (checked == 0) {
        settings->useStandardSecurity = false;
        return true;
    }
    return readKeys(s, settings);
}

bool gcc_read_server_network_data(wStream* s, rdpClientSettings* settings)
{
    if (!ws_has(s, 4)) return false;
    ws_advance(s, 2); // MCSChannelId
    const uint16_t count = ws_get_u16(s);
    if (count != settings->staticChannelCount)
        rdp_log(kRdpGccServerDataTag, "requested %d channels, got %d instead\n", int(settings->staticChannelCount),
                int(count));
    const uint64_t padding = count % 2 ? 2 : 0;
    if (!ws_has(s, uint64_t(count) * 2 + padding)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t id = ws_get_u16(s);
        if (i < settings->staticChannelCount) settings->staticChannels[i].channelId = id;
    }
    ws_advance(s, padding);
    return true;
}

bool gcc_read_server_data_blocks(wStream* s, rdpMcs* mcs, rdpClientSettings* settings, int length)
{
    int total = 0;
    while (total < length) {
        const uint64_t start = ws_position(s);
        if (!ws_has(s, 4)) return fail("gcc_read_server_data_blocks: gcc_read_user_data_header failed\n");
        const uint16_t type = ws_get_u16(s);
        const uint16_t blockLength = ws_get_u16(s);
        if (blockLength < 4 || blockLength - 4u > ws_remaining(s))
            return fail("gcc_read_server_data_blocks: gcc_read_user_data_header failed\n");
        // Each block reads only its own bytes.
        YSmartPtr<wStream> block = YMake<wStream>();
        block->initWithBuffer(s->cursor, blockLength - 4u, false);
        if (!readBlock(block.get(), mcs, settings, type)) return false;
        ws_move_to(s, start + blockLength);
        total += blockLength;
    }
    return true;
}

bool gcc_read_conference_create_response(wStream* s, rdpMcs* mcs, rdpClientSettings* settings)
{
    unsigned char choice = 0;
    unsigned short length = 0;
    unsigned short nodeId = 0;
    unsigned int tag = 0;
    unsigned char result = 0;
    unsigned char sets = 0;
    if (!per_read_choice(s, &choice)) return false;
    // The identifier's value is not checked, only that it is there.
    const uint64_t before = ws_position(s);
    if (!per_read_object_identifier(s, kT124Oid) && ws_position(s) == before) return false;
    if (!per_read_length(s, &length) || !per_read_choice(s, &choice) ||
        !per_read_integer16(s, &nodeId, kMcsUserIdBase) || !per_read_integer(s, &tag) ||
        !per_read_enumerated(s, &result, 16) || !per_read_number_of_sets(s, &sets) ||
        !per_read_choice(s, &choice))
        return false;
    if (!per_read_octet_string(s, kServerKey, 4, 4)) return false;
    if (!per_read_length(s, &length)) return false;
    return gcc_read_server_data_blocks(s, mcs, settings, length);
}
