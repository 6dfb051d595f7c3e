#pragma once
// Network Level Authentication: after TLS and before any RDP PDU, proves the user's identity with
// CredSSP over NTLM, checks that the server at the other end of the TLS channel holds the
// certificate's key (the public key echo), and hands over the password credentials encrypted
// under the NTLM session. Log tag "nla".

#include "RDP/portability/sspi/Sspi.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

struct rdpClientSettings;
struct rdpTransport;

inline constexpr uint32_t kCredsspVersion = 3;

class rdpCredssp : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpCredssp() = default;
    ~rdpCredssp() override;
    void* cast(YClassName name) const override;

    rdpClientSettings* settings = nullptr;
    rdpTransport* transport = nullptr;
    uint32_t version = kCredsspVersion;
    uint32_t errorCode = 0;
    uint32_t sendSeqNum = 0;
    uint32_t recvSeqNum = 0;
    CtxtHandle context{};
    CredHandle credentials{};
    bool haveCredentials = false;
    // The fields of the TSRequest being sent or just received.
    std::vector<uint8_t> negoToken;
    std::vector<uint8_t> pubKeyAuth;
    std::vector<uint8_t> authInfo;
    std::vector<uint8_t> publicKey;
    std::vector<uint8_t> tsCredentials;
    char* servicePrincipalName = nullptr;
    SEC_WINNT_AUTH_IDENTITY identity{};
    PSecurityFunctionTableA table = nullptr;
    SecPkgContext_Sizes contextSizes{};
};

YSmartPtr<rdpCredssp> credssp_create(rdpTransport* transport, rdpClientSettings* settings);
// 1 on success, negative on every failure (errorCode then holds what the server sent, if anything).
int32_t credssp_run_authentication(rdpCredssp* credssp);
// Reads one TSRequest from the transport: 0, or -1 when it cannot be read or is malformed.
int32_t credssp_recv(rdpCredssp* credssp);
// Reads a TSRequest from the bytes into the object's fields (version, negoToken, authInfo,
// pubKeyAuth, errorCode): 0, or -1 when malformed.
int32_t credssp_read_ts_request(rdpCredssp* credssp, const uint8_t* bytes, uint64_t length);
// The DER of a TSRequest of the object's fields, as the client writes it.
std::vector<uint8_t> credssp_encode_ts_request(const rdpCredssp* credssp);
SECURITY_STATUS credssp_encrypt_ts_credentials(rdpCredssp* credssp);
SECURITY_STATUS credssp_check_public_key_echo(rdpCredssp* credssp);
