#pragma once
// The T.124 generic conference control layer of the basic settings exchange: the conference
// create request around the client data blocks built from the settings, and the conference
// create response whose server data blocks are written back into the settings and the MCS record
// (the server's certificate through the certificate reader). Data-block fields are little-endian.
// Log tag "gcc".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpClientSettings;
struct rdpMcs;

enum : uint16_t {
    kGccClientCore = 0xC001,
    kGccClientSecurity = 0xC002,
    kGccClientNetwork = 0xC003,
    kGccClientCluster = 0xC004,
    kGccClientMonitor = 0xC005,
    kGccClientMessageChannel = 0xC006,
    kGccClientMonitorExtended = 0xC008,
    kGccClientMultitransport = 0xC00A,
    kGccServerCore = 0x0C01,
    kGccServerSecurity = 0x0C02,
    kGccServerNetwork = 0x0C03,
    kGccServerMessageChannel = 0x0C04,
    kGccServerMultitransport = 0x0C06,
};

inline constexpr uint32_t kGccServerRandomLength = 32;
// The object identifier of T.124 that opens the conference create request and response.
inline constexpr unsigned char kT124Oid[6] = {0, 0, 20, 124, 0, 1};

// Writers grow the stream as they go; false only when it cannot grow.
bool gcc_put_client_data_blocks(wStream* s, rdpMcs* mcs, rdpClientSettings* settings);
// The request around the blocks from the start of the blocks stream to its length.
bool gcc_put_conference_create_request(wStream* s, wStream* blocks);

bool gcc_read_conference_create_response(wStream* s, rdpMcs* mcs, rdpClientSettings* settings);
bool gcc_read_server_data_blocks(wStream* s, rdpMcs* mcs, rdpClientSettings* settings, int length);
// Each reads the body of its block (the stream holds the body only).
bool gcc_read_server_core_data(wStream* s, rdpClientSettings* settings);
bool gcc_read_server_security_data(wStream* s, rdpClientSettings* settings);
bool gcc_read_server_network_data(wStream* s, rdpClientSettings* settings);
