#include "ZoduDideruz/SSH/YSSHPrivateKeyFingerprint.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

// A key text is a few kilobytes; larger input is no key.
constexpr size_t kMaxKeyTextBytes = 1024 * 1024;

// SSH wire data: big-endian 32-bit lengths, each string bounds-checked against what is left.
class SSHWireReader {
public:
    explicit SSHWireReader(std::string_view bytes) : bytes_(bytes) {}
    bool u32(uint32_t* value)
    {
        if (bytes_.size() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
        *value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        bytes_.remove_prefix(4);
        return true;
    }
    bool string(std::string_view* value)
    {
        uint32_t length = 0;
        if (!u32(&length) || length > bytes_.size()) return false;
        *value = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return true;
    }

private:
    std::string_view bytes_;
};

void appendString(std::string* out, std::string_view bytes)
{
    const auto n = uint32_t(bytes.size());
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(n >> shift & 0xFF));
    out->append(bytes);
}

// An SSH mpint of a positive number: its big-endian bytes, a zero byte first when the top bit is set.
bool appendMpint(std::string* out, const BIGNUM* number)
{
    const int size = BN_num_bytes(number);
    if (size < 0) return false;
    std::string bytes(size_t(size) + 1, '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data() + 1));
    const bool pad = size > 0 && (static_cast<unsigned char>(bytes[1]) & 0x80);
    appendString(out, pad ? std::string_view(bytes) : std::string_view(bytes).substr(1));
    return true;
}

// The bits of an mpint's value (leading zero bytes aside).
size_t mpintBits(std::string_view value)
{
    while (!value.empty() && value.front() == '\0') value.remove_prefix(1);
    if (value.empty()) return 0;
    size_t bits = (value.size() - 1) * 8;
    for (auto top = static_cast<unsigned char>(value.front()); top; top >>= 1) ++bits;
    return bits;
}

// The size in bits and ssh-keygen's name of the key type of a public key blob; false for a
// malformed blob or a type ssh-keygen does not name.
bool describeBlob(std::string_view blob, size_t* bits, const char** type)
{
    SSHWireReader wire(blob);
    std::string_view name, first, second;
    if (!wire.string(&name)) return false;
    if (name == "ssh-ed25519" || name == "sk-ssh-ed25519@openssh.com") {
        *bits = 256;
        *type = name == "ssh-ed25519" ? "ED25519" : "ED25519-SK";
        return wire.string(&first) && first.size() == 32;
    }
    if (name == "ssh-rsa" || name == "ssh-dss") {
        // RSA: e, n; DSA: p first.
        if (!wire.string(&first) || !wire.string(&second)) return false;
        *bits = mpintBits(name == "ssh-rsa" ? second : first);
        *type = name == "ssh-rsa" ? "RSA" : "DSA";
        return *bits > 0;
    }
    const struct {
        std::string_view name;
        size_t bits;
        const char* type;
    } curves[] = {{"ecdsa-sha2-nistp256", 256, "ECDSA"},
                  {"ecdsa-sha2-nistp384", 384, "ECDSA"},
                  {"ecdsa-sha2-nistp521", 521, "ECDSA"},
                  {"sk-ecdsa-sha2-nistp256@openssh.com", 256, "ECDSA-SK"}};
    for (const auto& curve : curves)
        if (name == curve.name) {
            *bits = curve.bits;
            *type = curve.type;
            return wire.string(&first) && wire.string(&second) && !second.empty();
        }
    return false;
}

YSmartPtr<YString> fingerprintOfBlob(std::string_view blob)
{
    size_t bits = 0;
    const char* type = nullptr;
    if (!describeBlob(blob, &bits, &type)) return nullptr;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(blob.data(), blob.size(), digest, &digestLength, EVP_sha256(), nullptr) != 1) return nullptr;
    std::string encoded(4 * ((digestLength + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, int(digestLength));
    encoded.resize(size_t(length));
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    const std::string text = std::to_string(bits) + " SHA256:" + encoded + " (" + type + ")";
    return YString::stringWithUTF8String(text.c_str());
}

// The decoded body of the first armoured block with the label; false when there is none or its
// base64 is malformed.
bool armouredBody(std::string_view text, std::string_view label, std::string* decoded)
{
    const std::string begin = "-----BEGIN " + std::string(label) + "-----";
    const std::string end = "-----END " + std::string(label) + "-----";
    const size_t from = text.find(begin);
    if (from == std::string_view::npos) return false;
    const size_t to = text.find(end, from + begin.size());
    if (to == std::string_view::npos) return false;
    std::string base64;
    for (char c : text.substr(from + begin.size(), to - from - begin.size()))
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t') base64.push_back(c);
    if (base64.empty() || base64.size() % 4 != 0) return false;
    decoded->assign(base64.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded->data()),
                                       reinterpret_cast<const unsigned char*>(base64.data()), int(base64.size()));
    if (length < 0) return false;
    const size_t padding = base64.size() - base64.find_last_not_of('=') - 1;
    if (padding > 2 || size_t(length) < padding) return false;
    decoded->resize(size_t(length) - padding);
    return true;
}

// "openssh-key-v1": cipher, KDF and its options, the number of keys, then the public keys in clear.
YSmartPtr<YString> openSSHFingerprint(std::string_view text)
{
    std::string body;
    if (!armouredBody(text, "OPENSSH PRIVATE KEY", &body)) return nullptr;
    constexpr std::string_view kMagic("openssh-key-v1\0", 15);
    if (body.compare(0, kMagic.size(), kMagic) != 0) return nullptr;
    SSHWireReader wire(std::string_view(body).substr(kMagic.size()));
    std::string_view cipher, kdf, options, publicKey;
    uint32_t keys = 0;
    if (!wire.string(&cipher) || !wire.string(&kdf) || !wire.string(&options) || !wire.u32(&keys) || keys < 1 ||
        !wire.string(&publicKey))
        return nullptr;
    return fingerprintOfBlob(publicKey);
}

// An encrypted PEM key is not read: no passphrase is asked here.
int refusePassphrase(char*, int, int, void*) { return -1; }

// The public key blob of a key OpenSSL read.
bool publicBlobOf(EVP_PKEY* key, std::string* blob)
{
    if (EVP_PKEY_is_a(key, "RSA")) {
        BIGNUM *n = nullptr, *e = nullptr;
        const bool ok = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) == 1 &&
                        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) == 1;
        if (ok) {
            appendString(blob, "ssh-rsa");
            appendMpint(blob, e);
            appendMpint(blob, n);
        }
        BN_free(n);
        BN_free(e);
        return ok;
    }
    if (EVP_PKEY_is_a(key, "ED25519")) {
        unsigned char raw[32];
        size_t length = sizeof raw;
        if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != sizeof raw) return false;
        appendString(blob, "ssh-ed25519");
        appendString(blob, std::string_view(reinterpret_cast<const char*>(raw), length));
        return true;
    }
    if (EVP_PKEY_is_a(key, "EC")) {
        char group[64] = {};
        unsigned char point[256];
        size_t pointLength = 0;
        if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) != 1 ||
            EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &pointLength) != 1)
            return false;
        const std::string_view name(group);
        const char* curve = name == "prime256v1" ? "nistp256" : name == "secp384r1" ? "nistp384"
                          : name == "secp521r1"  ? "nistp521" : nullptr;
        if (!curve) return false;
        appendString(blob, "ecdsa-sha2-" + std::string(curve));
        appendString(blob, curve);
        appendString(blob, std::string_view(reinterpret_cast<const char*>(point), pointLength));
        return true;
    }
    return false;
}

YSmartPtr<YString> pemFingerprint(std::string_view text)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), int(text.size())), &BIO_free);
    if (!bio) return nullptr;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, &refusePassphrase, nullptr), &EVP_PKEY_free);
    std::string blob;
    if (!key || !publicBlobOf(key.get(), &blob)) {
        // The reader's complaints stay out of the next TLS caller's way.
        ERR_clear_error();
        return nullptr;
    }
    return fingerprintOfBlob(blob);
}

} // namespace

YSmartPtr<YString> YSSHPrivateKeyFingerprint(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    if (!utf8) return nullptr;
    const std::string_view bytes(utf8);
    if (bytes.size() > kMaxKeyTextBytes) return nullptr;
    if (bytes.find("-----BEGIN OPENSSH PRIVATE KEY-----") != std::string_view::npos) return openSSHFingerprint(bytes);
    return pemFingerprint(bytes);
}
