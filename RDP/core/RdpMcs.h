#pragma once
// The T.125 multipoint communication service as the client uses it: the Connect-Initial and
// Connect-Response in BER around the GCC conference PDUs, and the domain PDUs in aligned PER
// (erect domain, attach user, channel join, disconnect provider ultimatum, and the header of the
// share layer's send-data PDUs). Every PDU travels behind a TPKT and an X.224 data header.
// Log tag "mcs".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpTransport;

// The eight domain parameters in their order on the wire.
struct rdpMcsDomainParameters {
    uint32_t maxChannelIds;
    uint32_t maxUserIds;
    uint32_t maxTokenIds;
    uint32_t numPriorities;
    uint32_t minThroughput;
    uint32_t maxHeight;
    uint32_t maxMCSPDUsize;
    uint32_t protocolVersion;
};

struct rdpMcs {
    uint16_t userId = 0;
    uint16_t baseChannelId = 1004;
    uint16_t messageChannelId = 0;
    rdpTransport* transport = nullptr;
    rdpMcsDomainParameters domainParameters{};
    rdpMcsDomainParameters targetParameters{34, 2, 0, 1, 0, 1, 65535, 2};
    rdpMcsDomainParameters minimumParameters{1, 1, 1, 1, 0, 1, 1056, 2};
    rdpMcsDomainParameters maximumParameters{65535, 64535, 65535, 1, 0, 1, 65535, 2};
    bool userChannelJoined = false;
    bool globalChannelJoined = false;
    bool messageChannelJoined = false;
};

enum rdpDomainMcsPdu : uint8_t {
    kMcsErectDomainRequest = 1,
    kMcsDisconnectProviderUltimatum = 8,
    kMcsAttachUserRequest = 10,
    kMcsAttachUserConfirm = 11,
    kMcsChannelJoinRequest = 14,
    kMcsChannelJoinConfirm = 15,
    kMcsSendDataRequest = 25,
    kMcsSendDataIndication = 26,
};

inline constexpr uint16_t kMcsUserIdBase = 1001;
inline constexpr uint16_t kMcsGlobalChannelId = 1003;

// Null when memory runs out.
rdpMcs* mcs_create(rdpTransport* transport);
void mcs_free(rdpMcs* mcs);

// The whole Connect-Initial PDU (TPKT and X.224 headers included) around the GCC conference
// create request of the transport's settings, written into the stream from its start; false when
// the stream cannot grow.
bool mcs_write_connect_initial(rdpMcs* mcs, wStream* s);
bool mcs_put_connect_initial(rdpMcs* mcs);
// The stream holds one whole PDU from its start.
bool mcs_recv_connect_response(rdpMcs* mcs, wStream* s);
bool mcs_put_erect_domain(rdpMcs* mcs);
bool mcs_put_attach_user(rdpMcs* mcs);
bool mcs_get_attach_user_confirm(rdpMcs* mcs, wStream* s);
bool mcs_put_channel_join(rdpMcs* mcs, uint16_t channelId);
bool mcs_get_channel_join_confirm(rdpMcs* mcs, wStream* s, uint16_t* channelId);
bool mcs_put_disconnect_ultimatum(rdpMcs* mcs);

// TPKT length into length; the choice's type into type; true only when it is the type given in.
bool mcs_get_domain_header(wStream* s, uint8_t* type, uint16_t* length);
void mcs_put_domain_header(wStream* s, uint8_t type, uint16_t length, uint8_t options);
void mcs_put_domain_parameters(wStream* s, const rdpMcsDomainParameters* parameters);
bool mcs_get_domain_parameters(wStream* s, rdpMcsDomainParameters* parameters);
void mcs_log_domain_parameters(const rdpMcsDomainParameters* parameters);
