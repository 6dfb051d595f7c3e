#pragma once
// The licensing phase after the Client Info PDU: the server ends it with an error alert, or sends
// a license request (answered with a new license request), maybe a platform challenge (answered
// with its response), and a new or upgraded license. The client never keeps or presents a
// license. Log tag "license".

#include "RDP/update/RdpCertificate.h"
#include "RDP/portability/wStream.h"

#include <cstdint>
#include <vector>

struct rdpCore;

enum rdpLicensingStateValue : uint32_t {
    kLicensingAwaiting = 0,
    kLicensingAborted = 2,
    kLicensingCompleted = 3,
};

enum rdpLicenseMessageType : uint8_t {
    kLicenseRequest = 0x01,
    kLicensePlatformChallenge = 0x02,
    kLicenseNewLicense = 0x03,
    kLicenseUpgradeLicense = 0x04,
    kLicenseNewLicenseRequest = 0x13,
    kLicensePlatformChallengeResponse = 0x15,
    kLicenseErrorAlert = 0xFF,
};

enum rdpLicenseBlobType : uint16_t {
    kBlobAny = 0,
    kBlobData = 1,
    kBlobRandom = 2,
    kBlobCertificate = 3,
    kBlobError = 4,
    kBlobEncryptedData = 9,
    kBlobKeyExchangeAlg = 13,
    kBlobScope = 14,
    kBlobClientUserName = 15,
    kBlobClientMachineName = 16,
};

struct rdpLicenseBlob {
    uint16_t expectedType = kBlobAny;
    uint16_t type = 0;
    std::vector<uint8_t> data;
};

struct rdpLicenseProductInfo {
    uint32_t version = 0;
    std::vector<uint8_t> companyName;
    std::vector<uint8_t> productId;
};

struct rdpLicensingState {
    rdpCore* core = nullptr;
    uint32_t state = kLicensingAwaiting;
    rdpServerCertificate* certificate = nullptr;
    uint32_t keyModulusSize = 0;
    uint8_t machineFingerprint[20] = {};
    uint8_t clientRandom[32] = {};
    uint8_t serverRandom[32] = {};
    uint8_t masterSecret[48] = {};
    uint8_t premasterSecret[48] = {};
    uint8_t sessionKeyBlob[48] = {};
    uint8_t macSaltKey[16] = {};
    uint8_t licensingEncryptionKey[16] = {};
    rdpLicenseProductInfo productInfo;
    rdpLicenseBlob errorInfo;
    rdpLicenseBlob keyExchangeList;
    rdpLicenseBlob serverCertificate;
    rdpLicenseBlob clientUserName;
    rdpLicenseBlob clientMachineName;
    rdpLicenseBlob platformChallenge;
    rdpLicenseBlob encryptedPlatformChallenge;
    rdpLicenseBlob encryptedHardwareId;
    rdpLicenseBlob encryptedPremasterSecret;
    std::vector<rdpLicenseBlob> scopeList;
};

// Null when memory or random bytes cannot be had.
rdpLicensingState* licensing_create(rdpCore* core);
void licensing_destroy(rdpLicensingState* license);
// One whole PDU in the licensing state; true when it was handled.
bool licensing_take_pdu(rdpLicensingState* license, wStream* s);
// The message runs from byte 19 (behind the MCS and security headers) to the cursor.
bool licensing_send_pdu(rdpLicensingState* license, wStream* s, uint8_t type);

bool licensing_take_blob(wStream* s, rdpLicenseBlob* blob);
void licensing_put_blob(wStream* s, const rdpLicenseBlob* blob);
bool licensing_take_product_info(wStream* s, rdpLicenseProductInfo* info);
bool licensing_take_scope_list(wStream* s, std::vector<rdpLicenseBlob>* scopes);

bool licensing_take_license_request(rdpLicensingState* license, wStream* s);
bool licensing_take_platform_challenge(rdpLicensingState* license, wStream* s);
bool licensing_take_error_alert(rdpLicensingState* license, wStream* s);
bool licensing_send_new_license_request(rdpLicensingState* license);
bool licensing_send_platform_challenge_response(rdpLicensingState* license);
