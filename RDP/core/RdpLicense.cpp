#include "RDP/core/RdpLicense.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"
#include "RDP/encoding/Crypto.h"

#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <cstring>

namespace {

constexpr const char* kRdpLicenseTag = "license";
constexpr uint32_t kLicenseHeaderRoom = 23;
constexpr uint32_t kLicenseSendSize = 4096;
constexpr uint32_t kPlatformId = 0x04010000;
constexpr uint32_t kKeyExchangeRsa = 1;
constexpr uint32_t kErrorValidClient = 7;

void rc4With(const uint8_t key[16], const uint8_t* in, uint32_t length, uint8_t* out)
{
    CryptoRc4 rc4 = crypto_rc4_init(key, 16);
    if (rc4) crypto_rc4(rc4, length, in, out);
    crypto_rc4_free(rc4);
}

void computeFingerprint(rdpLicensingState* license)
{
    std::memset(license->machineFingerprint, 0, 4); // platform id 0
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    YSmartPtr<YString> uid = info ? info->deviceUID() : nullptr;
    const char* text = uid ? uid->UTF8String() : "";
    CryptoMd5 md5 = crypto_md5_init();
    crypto_md5_update(md5, reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)));
    crypto_md5_final(md5, license->machineFingerprint + 4);
}

void deriveKeys(rdpLicensingState* license)
{
    rdp_security_master_secret(license->premasterSecret, license->clientRandom, license->serverRandom,
                               license->masterSecret);
    rdp_security_session_key_blob(license->masterSecret, license->clientRandom, license->serverRandom,
                                  license->sessionKeyBlob);
    rdp_security_mac_salt_key(license->sessionKeyBlob, license->macSaltKey);
    rdp_security_licensing_key(license->sessionKeyBlob, license->clientRandom, license->serverRandom,
                               license->licensingEncryptionKey);
}

// The license server's key: from the request's certificate, or the one of the GCC exchange when
// the request carries none; a key the exchange cannot use fails.
bool takeServerKey(rdpLicensingState* license)
{
    certificate_destroy(license->certificate);
    license->certificate = certificate_create();
    if (!license->certificate) return false;
    const rdpClientSettings* settings = license->core->settings;
    const std::vector<uint8_t>& blob = license->serverCertificate.data;
    const bool parsed = blob.empty() ? certificate_parse_server_certificate(license->certificate,
                                                                            settings->serverCertificateBytes,
                                                                            settings->serverCertificateSize)
                                     : certificate_parse_server_certificate(license->certificate, blob.data(),
                                                                            uint32_t(blob.size()));
    if (!parsed) {
        rdp_log(kRdpLicenseTag, "license server certificate cannot be read\n");
        return false;
    }
    const rdpServerCertificate* key = license->certificate;
    if (!key->modulus || !certificate_key_is_usable(key->modulusLength, key->exponent)) {
        rdp_log(kRdpLicenseTag, "license server key cannot be used\n");
        return false;
    }
    license->keyModulusSize = key->modulusLength;
    return true;
}

bool encryptPremaster(rdpLicensingState* license)
{
    const rdpServerCertificate* key = license->certificate;
    rdpLicenseBlob& blob = license->encryptedPremasterSecret;
    blob.type = kBlobRandom;
    blob.data.assign(key->modulusLength, 0);
    return crypto_rsa_public_encrypt(license->premasterSecret, 48, key->modulusLength, key->modulus, key->exponent,
                                     blob.data.data()) >= 0;
}

void putNameBlob(wStream* s, uint16_t type, const char* text)
{
    const uint16_t length = uint16_t(std::strlen(text) + 1);
    ws_put_u16(s, type);
    ws_put_u16(s, length);
    ws_put_bytes(s, text, length);
}

} // namespace

rdpLicensingState* licensing_create(rdpCore* core)
{
    auto* license = new rdpLicensingState;
    license->core = core;
    license->certificate = certificate_create();
    license->errorInfo.expectedType = kBlobError;
    license->keyExchangeList.expectedType = kBlobKeyExchangeAlg;
    license->serverCertificate.expectedType = kBlobCertificate;
    license->clientUserName.expectedType = kBlobClientUserName;
    license->clientMachineName.expectedType = kBlobClientMachineName;
    license->encryptedPremasterSecret.expectedType = kBlobRandom;
    if (!license->certificate || !crypto_nonce(license->clientRandom, 32) ||
        !crypto_nonce(license->premasterSecret, 48)) {
        licensing_destroy(license);
        return nullptr;
    }
    return license;
}

void licensing_destroy(rdpLicensingState* license)
{
    if (!license) return;
    certificate_destroy(license->certificate);
    delete license;
}

bool licensing_take_blob(wStream* s, rdpLicenseBlob* blob)
{
    if (!ws_has(s, 4)) return false;
    const uint16_t type = ws_get_u16(s);
    const uint16_t length = ws_get_u16(s);
    if (!ws_has(s, length)) return false;
    if (length == 0 && blob->expectedType != kBlobAny) {
        blob->data.clear();
        return true;
    }
    if (blob->expectedType != kBlobAny && type != blob->expectedType)
        rdp_log(kRdpLicenseTag, "license binary blob type (%x) does not match expected type (%x).\n", unsigned(type),
                unsigned(blob->expectedType));
    blob->type = type;
    blob->data.assign(s->cursor, s->cursor + length);
    ws_advance(s, length);
    return true;
}

void licensing_put_blob(wStream* s, const rdpLicenseBlob* blob)
{
    ws_put_u16(s, blob->type);
    ws_put_u16(s, uint16_t(blob->data.size()));
    ws_put_bytes(s, blob->data.data(), blob->data.size());
}

bool licensing_take_product_info(wStream* s, rdpLicenseProductInfo* info)
{
    if (!ws_has(s, 8)) return false;
    info->version = ws_get_u32(s);
    const uint64_t company = ws_get_u32(s);
    if (ws_remaining(s) < company + 4) return false;
    info->companyName.assign(s->cursor, s->cursor + company);
    ws_advance(s, company);
    const uint64_t product = ws_get_u32(s);
    if (ws_remaining(s) < product) {
        info->companyName.clear();
        return false;
    }
    info->productId.assign(s->cursor, s->cursor + product);
    ws_advance(s, product);
    return true;
}

bool licensing_take_scope_list(wStream* s, std::vector<rdpLicenseBlob>* scopes)
{
    if (!ws_has(s, 4)) return false;
    const uint64_t count = ws_get_u32(s);
    // Every scope blob has at least its 4-byte header.
    if (count * 4 > ws_remaining(s)) return false;
    scopes->assign(count, rdpLicenseBlob{});
    for (rdpLicenseBlob& scope : *scopes) {
        scope.expectedType = kBlobScope;
        if (!licensing_take_blob(s, &scope)) return false;
    }
    return true;
}

bool licensing_take_license_request(rdpLicensingState* license, wStream* s)
{
    if (!ws_has(s, 32)) return false;
    ws_get_bytes(s, license->serverRandom, 32);
    if (!licensing_take_product_info(s, &license->productInfo) ||
        !licensing_take_blob(s, &license->keyExchangeList) || !licensing_take_blob(s, &license->serverCertificate) ||
        !licensing_take_scope_list(s, &license->scopeList))
        return false;
    if (!takeServerKey(license)) return false;
    deriveKeys(license);
    computeFingerprint(license);
    return encryptPremaster(license);
}

bool licensing_take_platform_challenge(rdpLicensingState* license, wStream* s)
{
    if (!ws_has(s, 4)) return false;
    ws_advance(s, 4); // ConnectFlags
    rdpLicenseBlob& encrypted = license->encryptedPlatformChallenge;
    encrypted.expectedType = kBlobAny;
    if (!licensing_take_blob(s, &encrypted) || !ws_has(s, 16)) return false;
    ws_advance(s, 16); // MACData
    encrypted.type = kBlobEncryptedData;
    license->platformChallenge.type = kBlobData;
    license->platformChallenge.data.resize(encrypted.data.size());
    rc4With(license->licensingEncryptionKey, encrypted.data.data(), uint32_t(encrypted.data.size()),
            license->platformChallenge.data.data());
    return true;
}

bool licensing_take_error_alert(rdpLicensingState* license, wStream* s)
{
    if (!ws_has(s, 8)) return false;
    const uint32_t code = ws_get_u32(s);
    const uint32_t transition = ws_get_u32(s);
    if (!licensing_take_blob(s, &license->errorInfo)) return false;
    if (code == kErrorValidClient) {
        license->state = kLicensingCompleted;
        return true;
    }
    rdp_log(kRdpLicenseTag, "license error alert: code %u, state transition %u", code, transition);
    switch (transition) {
    case 1: license->state = kLicensingAborted; break;
    case 2: license->state = kLicensingCompleted; break;
    case 3: license->state = kLicensingAwaiting; break;
    default: break;
    }
    return true;
}

bool licensing_send_pdu(rdpLicensingState* license, wStream* s, uint8_t type)
{
    rdpCore* core = license->core;
    const uint16_t length = uint16_t(ws_position(s));
    ws_to_start(s);
    rdp_mcs_header_put(core, s, length, kMcsGlobalChannelId);
    rdp_security_flags_put(s, kSecLicensePkt);
    ws_put_u8(s, type);
    ws_put_u8(s, 0x03);
    ws_put_u16(s, uint16_t(length - 19));
    ws_move_to(s, length);
    return rdp_transport_send(core->transport, s) >= 0;
}

bool licensing_send_new_license_request(rdpLicensingState* license)
{
    const rdpClientSettings* settings = license->core->settings;
    wStream* s = transport_get_send_stream(license->core->transport, kLicenseSendSize);
    if (!s) return false;
    ws_move_to(s, kLicenseHeaderRoom);
    ws_put_u32(s, kKeyExchangeRsa);
    ws_put_u32(s, kPlatformId);
    ws_put_bytes(s, license->clientRandom, 32);
    const std::vector<uint8_t>& premaster = license->encryptedPremasterSecret.data;
    if (premaster.size() < 48) {
        rdp_log(kRdpLicenseTag, "license_write_encrypted_premaster_secret_blob: invalid blob\n");
    } else {
        ws_put_u16(s, kBlobRandom);
        ws_put_u16(s, uint16_t(premaster.size() + 8));
        ws_put_bytes(s, premaster.data(), premaster.size());
        ws_put_zeros(s, 8);
    }
    putNameBlob(s, kBlobClientUserName, settings->username ? settings->username : "username");
    putNameBlob(s, kBlobClientMachineName, settings->clientComputerName ? settings->clientComputerName : "");
    license->clientUserName.data.clear();
    license->clientMachineName.data.clear();
    return licensing_send_pdu(license, s, kLicenseNewLicenseRequest);
}

bool licensing_send_platform_challenge_response(rdpLicensingState* license)
{
    wStream* s = transport_get_send_stream(license->core->transport, kLicenseSendSize);
    if (!s) return false;
    const std::vector<uint8_t>& challenge = license->platformChallenge.data;
    std::vector<uint8_t> signed_(challenge);
    signed_.insert(signed_.end(), license->machineFingerprint, license->machineFingerprint + 20);
    uint8_t mac[16];
    rdp_security_licensing_mac(license->macSaltKey, signed_.data(), uint32_t(signed_.size()), mac);
    rdpLicenseBlob hardwareId;
    hardwareId.type = kBlobData;
    hardwareId.data.resize(20);
    rc4With(license->licensingEncryptionKey, license->machineFingerprint, 20, hardwareId.data.data());
    license->encryptedHardwareId = hardwareId;

    rdpLicenseBlob response = license->encryptedPlatformChallenge;
    response.type = kBlobData;
    if (ws_capacity(s) < kLicenseHeaderRoom + 8 + response.data.size() + 20 + 16) return false;
    ws_move_to(s, kLicenseHeaderRoom);
    licensing_put_blob(s, &response);
    licensing_put_blob(s, &hardwareId);
    ws_put_bytes(s, mac, 16);
    return licensing_send_pdu(license, s, kLicensePlatformChallengeResponse);
}

bool licensing_take_pdu(rdpLicensingState* license, wStream* s)
{
    rdpCore* core = license->core;
    uint16_t length = 0;
    uint16_t channel = 0;
    uint16_t flags = 0;
    ws_to_start(s);
    if (!rdp_mcs_header_get(core, s, &length, &channel)) {
        rdp_log(kRdpLicenseTag, "Incorrect RDP header.\n");
        return false;
    }
    if (core->result.disconnectRequested) return true;
    if (!rdp_security_flags_get(s, &flags)) return false;
    if ((flags & kSecEncrypt) && !rdp_decrypt(core, s, uint32_t(ws_remaining(s)), flags)) {
        rdp_log(kRdpLicenseTag, "rdp_decrypt failed\n");
        return false;
    }
    if (!(flags & kSecLicensePkt)) {
        // Licensing PDUs may come in the clear; any other PDU keeps to the agreed encryption.
        if (!(flags & kSecEncrypt) && rdp_plain_pdu_refused(core)) return false;
        if (!(flags & kSecEncrypt)) ws_back(s, 4);
        if (rdp_incoming_stray_pdu(core, s)) return true;
        rdp_log(kRdpLicenseTag, "Unexpected license packet.\n");
        return false;
    }
    if (!ws_has(s, 4)) return false;
    const uint8_t type = ws_get_u8(s);
    ws_advance(s, 3); // flags and wMsgSize
    switch (type) {
    case kLicenseRequest:
        return licensing_take_license_request(license, s) && licensing_send_new_license_request(license);
    case kLicensePlatformChallenge:
        return licensing_take_platform_challenge(license, s) && licensing_send_platform_challenge_response(license);
    case kLicenseNewLicense:
    case kLicenseUpgradeLicense: license->state = kLicensingCompleted; return true;
    case kLicenseErrorAlert: return licensing_take_error_alert(license, s);
    default: rdp_log(kRdpLicenseTag, "invalid bMsgType:%d\n", int(type)); return false;
    }
}
