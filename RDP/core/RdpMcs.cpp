#include "RDP/core/RdpMcs.h"

#include "RDP/core/RdpGcc.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/Tpkt.h"
#include "RDP/encoding/Ber.h"
#include "RDP/encoding/Per.h"

#include <new>

namespace {

constexpr const char* kRdpMcsTag = "mcs";
constexpr uint8_t kConnectInitialTag = 101;
constexpr uint8_t kConnectResponseTag = 102;
constexpr uint32_t kMcsHeadersLength = kTpktHeaderLength + kX224DataHeaderLength;
constexpr uint8_t kDomainSelector = 0x01;

uint32_t parameterAt(const rdpMcsDomainParameters* p, int i)
{
    const uint32_t values[] = {p->maxChannelIds, p->maxUserIds, p->maxTokenIds,   p->numPriorities,
                               p->minThroughput, p->maxHeight,  p->maxMCSPDUsize, p->protocolVersion};
    return values[i];
}

int domainParametersLength(const rdpMcsDomainParameters* p)
{
    int length = 0;
    for (int i = 0; i < 8; ++i)
        length += ber_sizeof_integer(parameterAt(p, i));
    return length;
}

// The body of the Connect-Initial, behind its application tag.
int connectInitialBodyLength(const rdpMcs* mcs, int userDataLength)
{
    return 2 * ber_sizeof_octet_string(1) + 3 +
           ber_sizeof_sequence(domainParametersLength(&mcs->targetParameters)) +
           ber_sizeof_sequence(domainParametersLength(&mcs->minimumParameters)) +
           ber_sizeof_sequence(domainParametersLength(&mcs->maximumParameters)) +
           ber_sizeof_octet_string(userDataLength);
}

// A whole domain PDU of the given length: the stream to fill behind the choice byte, or null.
wStream* domainStream(rdpMcs* mcs, uint8_t type, uint16_t length, uint8_t options)
{
    wStream* s = transport_get_send_stream(mcs->transport, length);
    if (!s) return nullptr;
    mcs_put_domain_header(s, type, length, options);
    return s;
}

bool send(rdpMcs* mcs, wStream* s)
{
    return s && rdp_transport_send(mcs->transport, s) >= 0;
}

} // namespace

rdpMcs* mcs_create(rdpTransport* transport)
{
    rdpMcs* mcs = new (std::nothrow) rdpMcs;
    if (mcs) mcs->transport = transport;
    return mcs;
}

void mcs_free(rdpMcs* mcs)
{
    delete mcs;
}

void mcs_put_domain_parameters(wStream* s, const rdpMcsDomainParameters* parameters)
{
    ber_write_sequence_tag(s, domainParametersLength(parameters));
    for (int i = 0; i < 8; ++i)
        ber_write_integer(s, parameterAt(parameters, i));
}

bool mcs_get_domain_parameters(wStream* s, rdpMcsDomainParameters* parameters)
{
    int length = 0;
    uint32_t values[8];
    if (!ber_read_sequence_tag(s, &length)) return false;
    for (uint32_t& value : values)
        if (!ber_read_integer(s, &value)) return false;
    *parameters = {values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
    return true;
}

void mcs_log_domain_parameters(const rdpMcsDomainParameters* p)
{
    static const char* const names[] = {"maxChannelIds", "maxUserIds", "maxTokenIds",   "numPriorities",
                                        "minThroughput", "maxHeight",  "maxMCSPDUsize", "protocolVersion"};
    rdp_log(kRdpMcsTag, "DomainParameters {\n");
    for (int i = 0; i < 8; ++i)
        rdp_log(kRdpMcsTag, "\t%s:%d\n", names[i], int(parameterAt(p, i)));
    rdp_log(kRdpMcsTag, "}\n");
}

bool mcs_write_connect_initial(rdpMcs* mcs, wStream* s)
{
    YSmartPtr<wStream> blocks = YMake<wStream>();
    YSmartPtr<wStream> conference = YMake<wStream>();
    if (!blocks->initWithCapacity(512) || !conference->initWithCapacity(1024)) return false;
    if (!gcc_put_client_data_blocks(blocks.get(), mcs, mcs->transport->settings)) return false;
    ws_close_pdu(blocks.get());
    if (!gcc_put_conference_create_request(conference.get(), blocks.get())) return false;
    const int userDataLength = int(ws_position(conference.get()));
    const int bodyLength = connectInitialBodyLength(mcs, userDataLength);
    // The application tag is two bytes (tag above 30) and its length at most three.
    const uint64_t total =
        kMcsHeadersLength + 2 + uint64_t(_ber_sizeof_length(bodyLength)) + uint64_t(bodyLength);
    if (total > 0xFFFF) return false;
    ws_to_start(s);
    if (!s->ensureRemainingCapacity(total)) return false;
    tpkt_put_header(s, uint16_t(total));
    tpdu_put_data(s);
    ber_write_application_tag(s, kConnectInitialTag, bodyLength);
    ber_write_octet_string(s, &kDomainSelector, 1);
    ber_write_octet_string(s, &kDomainSelector, 1);
    ber_write_BOOL(s, 1);
    mcs_put_domain_parameters(s, &mcs->targetParameters);
    mcs_put_domain_parameters(s, &mcs->minimumParameters);
    mcs_put_domain_parameters(s, &mcs->maximumParameters);
    ber_write_octet_string(s, conference->data, userDataLength);
    ws_close_pdu(s);
    return true;
}

bool mcs_put_connect_initial(rdpMcs* mcs)
{
    wStream* s = transport_get_send_stream(mcs->transport, 1031);
    if (!s || !mcs_write_connect_initial(mcs, s)) return false;
    return send(mcs, s);
}

bool mcs_recv_connect_response(rdpMcs* mcs, wStream* s)
{
    uint8_t li = 0;
    int length = 0;
    uint8_t result = 0;
    uint32_t calledConnectId = 0;
    if (!ws_has(s, kTpktHeaderLength) || tpkt_header_length(s) == 0 || !tpdu_get_data(s, &li)) return false;
    if (!ber_read_application_tag(s, kConnectResponseTag, &length)) return false;
    if (!ber_read_enumerated(s, &result, 16) || !ber_read_integer(s, &calledConnectId)) return false;
    if (!mcs_get_domain_parameters(s, &mcs->domainParameters)) return false;
    if (!ber_read_octet_string_tag(s, &length)) return false;
    if (!gcc_read_conference_create_response(s, mcs, mcs->transport->settings)) {
        rdp_log(kRdpMcsTag, "mcs_recv_connect_response: gcc_read_conference_create_response failed\n");
        return false;
    }
    return true;
}

bool mcs_get_domain_header(wStream* s, uint8_t* type, uint16_t* length)
{
    uint8_t li = 0;
    if (!ws_has(s, kTpktHeaderLength)) return false;
    *length = tpkt_header_length(s);
    if (*length == 0 || !tpdu_get_data(s, &li) || !ws_has(s, 1)) return false;
    const uint8_t expected = *type;
    *type = ws_get_u8(s) >> 2;
    return *type == expected;
}

void mcs_put_domain_header(wStream* s, uint8_t type, uint16_t length, uint8_t options)
{
    tpkt_put_header(s, length);
    tpdu_put_data(s);
    ws_put_u8(s, uint8_t((type << 2) | options));
}

bool mcs_put_erect_domain(rdpMcs* mcs)
{
    wStream* s = domainStream(mcs, kMcsErectDomainRequest, 12, 0);
    if (!s) return false;
    per_write_integer(s, 0); // subHeight
    per_write_integer(s, 0); // subInterval
    return send(mcs, s);
}

bool mcs_put_attach_user(rdpMcs* mcs)
{
    return send(mcs, domainStream(mcs, kMcsAttachUserRequest, 8, 0));
}

bool mcs_get_attach_user_confirm(rdpMcs* mcs, wStream* s)
{
    uint8_t type = kMcsAttachUserConfirm;
    uint16_t length = 0;
    uint8_t result = 0;
    if (!mcs_get_domain_header(s, &type, &length) || !per_read_enumerated(s, &result, 16)) return false;
    return per_read_integer16(s, &mcs->userId, kMcsUserIdBase);
}

bool mcs_put_channel_join(rdpMcs* mcs, uint16_t channelId)
{
    wStream* s = domainStream(mcs, kMcsChannelJoinRequest, 12, 0);
    if (!s) return false;
    per_write_integer16(s, mcs->userId, kMcsUserIdBase);
    per_write_integer16(s, channelId, 0);
    return send(mcs, s);
}

bool mcs_get_channel_join_confirm(rdpMcs* mcs, wStream* s, uint16_t* channelId)
{
    (void)mcs;
    uint8_t type = kMcsChannelJoinConfirm;
    uint16_t length = 0;
    uint8_t result = 0;
    uint16_t initiator = 0;
    uint16_t requested = 0;
    if (!mcs_get_domain_header(s, &type, &length) || !per_read_enumerated(s, &result, 16)) return false;
    return per_read_integer16(s, &initiator, kMcsUserIdBase) && per_read_integer16(s, &requested, 0) &&
           per_read_integer16(s, channelId, 0);
}

bool mcs_put_disconnect_ultimatum(rdpMcs* mcs)
{
    wStream* s = domainStream(mcs, kMcsDisconnectProviderUltimatum, 9, 1);
    if (!s) return true;
    ws_put_u8(s, 0);
    send(mcs, s);
    return true;
}
