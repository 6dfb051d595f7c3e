#include "RDP/encoding/NtOwf.h"

#include "RDP/encoding/CryptoLibrary.h"
#include "RDP/portability/WinConversion.h"

#include <openssl/core_names.h>
#include <unicode/ustring.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

BYTE* outBlock(BYTE* out)
{
    return out ? out : static_cast<BYTE*>(malloc(16));
}

bool md4(const void* data, size_t length, BYTE digest[16])
{
    const EVP_MD* md = crypto_library::md4();
    return md && EVP_Digest(data, length, digest, nullptr, md, nullptr) == 1;
}

bool hmacMd5(const BYTE key[16], const std::vector<uint8_t>& data, BYTE digest[16])
{
    EVP_MAC* mac = crypto_library::hmac();
    if (!mac) return false;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>("MD5"), 0),
        OSSL_PARAM_construct_end(),
    };
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    size_t written = 0;
    const bool ok = ctx && EVP_MAC_init(ctx, key, 16, params) &&
                    EVP_MAC_update(ctx, data.data(), data.size()) &&
                    EVP_MAC_final(ctx, digest, &written, 16) && written == 16;
    EVP_MAC_CTX_free(ctx);
    return ok;
}

// Appends the user name upper-cased under ICU's root locale (the empty locale name), which is
// Unicode's default case mapping; false when it cannot be mapped.
bool appendUpperCased(std::vector<uint8_t>* data, LPCWSTR user, UINT units)
{
    if (units == 0) return true;
    if (units > INT32_MAX / 4) return false;
    std::vector<UChar> upper(size_t(units) * 3 + 1); // a unit maps to at most three
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToUpper(upper.data(), int32_t(upper.size()),
                                        reinterpret_cast<const UChar*>(user), int32_t(units), "", &status);
    if (U_FAILURE(status)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(upper.data());
    data->insert(data->end(), bytes, bytes + size_t(length) * 2);
    return true;
}

// The UTF-16 form of a UTF-8 string; false when it is not well formed.
bool wide(LPCSTR text, UINT length, std::vector<WCHAR>* out)
{
    out->clear();
    if (length == 0) return true;
    if (!text || length > INT_MAX / 2) return false;
    out->resize(length);
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, int(length), out->data(), int(length));
    if (units <= 0) return false;
    out->resize(size_t(units));
    return true;
}

UINT byteLength(const std::vector<WCHAR>& text)
{
    return UINT(text.size() * 2);
}

} // namespace

BYTE* NTOWFv1W(LPCWSTR password, UINT passwordLength, BYTE* out)
{
    if (!password && passwordLength) return nullptr;
    BYTE digest[16];
    if (!md4(password ? static_cast<const void*>(password) : "", passwordLength, digest)) return nullptr;
    BYTE* block = outBlock(out);
    if (block) memcpy(block, digest, 16);
    return block;
}

BYTE* NTOWFv2W(LPCWSTR password, UINT passwordLength, LPCWSTR user, UINT userLength, LPCWSTR domain,
               UINT domainLength, BYTE* out)
{
    if ((!password && !user) || userLength % 2 != 0 || (!user && userLength) || (!domain && domainLength))
        return nullptr;
    BYTE ntHash[16];
    if (!NTOWFv1W(password, passwordLength, ntHash)) return nullptr;
    std::vector<uint8_t> data;
    if (!appendUpperCased(&data, user, userLength / 2)) return nullptr;
    if (domainLength) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(domain);
        data.insert(data.end(), bytes, bytes + domainLength);
    }
    BYTE digest[16];
    const bool ok = hmacMd5(ntHash, data, digest);
    OPENSSL_cleanse(ntHash, sizeof ntHash);
    if (!ok) return nullptr;
    BYTE* block = outBlock(out);
    if (block) memcpy(block, digest, 16);
    return block;
}

BYTE* NTOWFv1A(LPCSTR password, UINT passwordLength, BYTE* out)
{
    std::vector<WCHAR> widePassword;
    if (!wide(password, passwordLength, &widePassword)) return nullptr;
    BYTE* result = NTOWFv1W(widePassword.data(), byteLength(widePassword), out);
    OPENSSL_cleanse(widePassword.data(), widePassword.size() * 2);
    return result;
}

BYTE* NTOWFv2A(LPCSTR password, UINT passwordLength, LPCSTR user, UINT userLength, LPCSTR domain,
               UINT domainLength, BYTE* out)
{
    if (!password && !user) return nullptr;
    std::vector<WCHAR> widePassword, wideUser, wideDomain;
    BYTE* result = nullptr;
    if (wide(password, passwordLength, &widePassword) && wide(user, userLength, &wideUser) &&
        wide(domain, domainLength, &wideDomain))
        result = NTOWFv2W(widePassword.data(), byteLength(widePassword), user ? wideUser.data() : nullptr,
                          byteLength(wideUser), wideDomain.data(), byteLength(wideDomain), out);
    OPENSSL_cleanse(widePassword.data(), widePassword.size() * 2);
    return result;
}
