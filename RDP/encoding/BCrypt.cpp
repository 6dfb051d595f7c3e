/*
 * Implements the BCrypt calls over OpenSSL, with heap objects handed out as opaque handles. An
 * algorithm is opened from a static table row, and hashes and keys made from it point to that same
 * row. A hash keeps one running OpenSSL context from creation to finish, while a key keeps its raw
 * secret and each encryption or decryption builds a new cipher context. What links successive
 * cipher calls is the chain value, in the caller's IV buffer or in the key. It is updated without
 * a lock, so calls that share a chain must not overlap.
 */
#include "RDP/encoding/BCrypt.h"

#include "RDP/encoding/CryptoLibrary.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace bcrypt_status;

namespace {

// Decides which calls take an algorithm: Hash for BCryptCreateHash, Random for BCryptGenRandom,
// Cipher for the calls that make symmetric keys.
enum class BCryptKind { Hash, Random, Cipher };

// One supported algorithm. Lengths are in bytes, and a zero marks a length that does not apply to
// the kind.
struct BCryptAlgorithmInfo {
    const char16_t* name;
    BCryptKind kind;
    // Null for ciphers, whose OpenSSL name depends on the key length and is chosen in
    // bcryptFetchCipher.
    const char* opensslName; // the digest
    ULONG digestLength;
    ULONG hashBlockLength;
    // Also tells the cipher families apart: 16 is taken as AES and anything else as 3DES, in both
    // the key length check and the cipher choice. Another cipher needs both places changed.
    ULONG blockLength;
};

// Names are compared whole and case-sensitively, so "aes" finds nothing. The rows live as long as
// the program, which lets objects hold plain pointers to them.
const BCryptAlgorithmInfo kBCryptAlgorithms[] = {
    {u"MD5", BCryptKind::Hash, "MD5", 16, 64, 0},        {u"SHA1", BCryptKind::Hash, "SHA1", 20, 64, 0},
    {u"SHA256", BCryptKind::Hash, "SHA256", 32, 64, 0},  {u"SHA384", BCryptKind::Hash, "SHA384", 48, 128, 0},
    {u"SHA512", BCryptKind::Hash, "SHA512", 64, 128, 0}, {u"RNG", BCryptKind::Random, nullptr, 0, 0, 0},
    {u"AES", BCryptKind::Cipher, nullptr, 0, 0, 16},     {u"3DES", BCryptKind::Cipher, nullptr, 0, 0, 8},
};

// Each object starts with its tag, so that a handle of the wrong kind (or a destroyed one whose
// tag was cleared) is refused rather than used.
constexpr uint32_t kAlgorithmTag = 0x42414c47;
constexpr uint32_t kHashTag = 0x42485348;
constexpr uint32_t kKeyTag = 0x424b4559;

// What an algorithm handle points to. Closing it does not disturb hashes or keys made from it,
// since they refer to the table row and not to this object.
struct BCryptAlgorithmObject {
    uint32_t tag = kAlgorithmTag;
    const BCryptAlgorithmInfo* info = nullptr;
    bool hmac = false;
};

// In a usable object exactly one of md and mac is set; a non-null mac selects the HMAC path in the
// later calls.
struct BCryptHashObject {
    uint32_t tag = kHashTag;
    const BCryptAlgorithmInfo* info = nullptr;
    EVP_MD_CTX* md = nullptr;
    EVP_MAC_CTX* mac = nullptr;
    // Once set, further data and a second finish are refused; properties and destruction still
    // work.
    bool finished = false;
};

struct BCryptKeyObject {
    uint32_t tag = kKeyTag;
    const BCryptAlgorithmInfo* info = nullptr;
    // Kept raw because every cipher call initialises a new context from it.
    std::vector<uint8_t> secret;
    // Sized for the larger block; 3DES uses the first 8 bytes.
    uint8_t chain[16] = {};
};

// Whether a NUL-terminated UTF-16 string equals the name; reads no further than the name's end.
bool bcryptNameIs(LPCWSTR text, const char16_t* name)
{
    // For the name "SHA1", the text "SHA" stops at index 3, where its terminator differs from '1',
    // and "SHA1x" passes the loop but fails the final test at index 4. The text must not be null.
    size_t i = 0;
    for (; name[i]; ++i)
        if (text[i] != name[i]) return false;
    return text[i] == 0;
}

// Turns a handle into its object, or into null when the handle is null or carries another kind's
// tag; callers answer null with STATUS_INVALID_HANDLE.
template <class T> T* bcryptObject(void* handle, uint32_t tag)
{
    T* object = static_cast<T*>(handle);
    return object && object->tag == tag ? object : nullptr;
}

// Reads the tag before the object's type is known, which works because the tag is the first member
// of all three structs. A null handle gives 0, which matches no tag.
uint32_t bcryptTagOf(void* handle)
{
    return handle ? *static_cast<uint32_t*>(handle) : 0;
}

bool bcryptKeyLengthFits(const BCryptAlgorithmInfo* info, size_t length)
{
    if (info->blockLength == 16) return length == 16 || length == 24 || length == 32;
    return length == 24;
}

// The CBC cipher of the key's family and length, fetched in the stack's library context.
EVP_CIPHER* bcryptFetchCipher(const BCryptKeyObject* key)
{
    const char* name = "DES-EDE3-CBC";
    if (key->info->blockLength == 16) {
        const size_t length = key->secret.size();
        // The last branch can stand for 32 bytes alone, because bcryptMakeKey admits no other AES
        // length.
        name = length == 16 ? "AES-128-CBC" : length == 24 ? "AES-192-CBC" : "AES-256-CBC";
    }
    OSSL_LIB_CTX* context = crypto_library::context();
    // The caller owns the fetched cipher and must free it; null means that there is no context or
    // that the fetch failed.
    return context ? EVP_CIPHER_fetch(context, name, nullptr) : nullptr;
}

// Last step of both ways to make a key. It expects a cipher algorithm and sets *phKey on success
// alone; the callers have already cleared it.
NTSTATUS bcryptMakeKey(const BCryptAlgorithmObject* algorithm, const uint8_t* secret, size_t length,
                       BCRYPT_KEY_HANDLE* phKey)
{
    if (!bcryptKeyLengthFits(algorithm->info, length)) return STATUS_INVALID_PARAMETER;
    BCryptKeyObject* key = new (std::nothrow) BCryptKeyObject();
    if (!key) return STATUS_NO_MEMORY;
    key->info = algorithm->info;
    key->secret.assign(secret, secret + length);
    *phKey = key;
    return STATUS_SUCCESS;
}

// Stores the length before looking at the buffer, so both a size query and a too small buffer tell
// the caller how much to allocate. pcbResult must not be null; BCryptGetProperty checks that.
NTSTATUS bcryptWriteProperty(const void* value, ULONG length, PUCHAR pbOutput, ULONG cbOutput,
                             ULONG* pcbResult)
{
    *pcbResult = length;
    if (!pbOutput) return STATUS_SUCCESS;
    if (cbOutput < length) return STATUS_BUFFER_TOO_SMALL;
    std::memcpy(pbOutput, value, length);
    return STATUS_SUCCESS;
}

NTSTATUS bcryptWriteNumber(ULONG value, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult)
{
    return bcryptWriteProperty(&value, sizeof value, pbOutput, cbOutput, pcbResult);
}

NTSTATUS bcryptWriteName(const char16_t* name, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult)
{
    // Counts UTF-16 units, starting at 1 for the terminator: "AES" gives 4 units and 8 bytes.
    ULONG units = 1; // with the terminator
    while (name[units - 1])
        ++units;
    const ULONG length = ULONG(units * sizeof(char16_t));
    return bcryptWriteProperty(name, length, pbOutput, cbOutput, pcbResult);
}

// The properties of an algorithm, a hash or a key, all described by the algorithm's record.
NTSTATUS bcryptProperty(const BCryptAlgorithmInfo* info, const BCryptKeyObject* key, LPCWSTR property,
                        PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult)
{
    // A known property asked of the wrong kind falls through to STATUS_NOT_SUPPORTED, so "RNG"
    // answers nothing but its name.
    const bool hash = info->kind == BCryptKind::Hash;
    const bool cipher = info->kind == BCryptKind::Cipher;
    if (bcryptNameIs(property, u"AlgorithmName"))
        return bcryptWriteName(info->name, pbOutput, cbOutput, pcbResult);
    if (bcryptNameIs(property, u"ObjectLength") && (hash || cipher))
        return bcryptWriteNumber(ULONG(hash ? sizeof(BCryptHashObject) : sizeof(BCryptKeyObject)), pbOutput,
                                 cbOutput, pcbResult);
    if (bcryptNameIs(property, u"HashDigestLength") && hash)
        return bcryptWriteNumber(info->digestLength, pbOutput, cbOutput, pcbResult);
    if (bcryptNameIs(property, u"HashBlockLength") && hash)
        return bcryptWriteNumber(info->hashBlockLength, pbOutput, cbOutput, pcbResult);
    if (bcryptNameIs(property, u"BlockLength") && cipher)
        return bcryptWriteNumber(info->blockLength, pbOutput, cbOutput, pcbResult);
    if (bcryptNameIs(property, u"ChainingMode") && cipher)
        return bcryptWriteName(u"ChainingModeCBC", pbOutput, cbOutput, pcbResult);
    // Needs an actual key, since an algorithm handle has no single length. A 24-byte secret
    // answers 192.
    if (bcryptNameIs(property, u"KeyLength") && key)
        return bcryptWriteNumber(ULONG(key->secret.size() * 8), pbOutput, cbOutput, pcbResult);
    return STATUS_NOT_SUPPORTED;
}

// One CBC pass over whole input into `out`; false when OpenSSL refuses (a bad padding).
bool bcryptRunCipher(BCryptKeyObject* key, bool encrypt, bool padding, const uint8_t* iv, const uint8_t* in,
                     size_t length, std::vector<uint8_t>& out, size_t& written)
{
    EVP_CIPHER* cipher = bcryptFetchCipher(key);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Each step runs only if the earlier ones succeeded, so a null cipher or context is never
    // used; the frees below accept null.
    bool ok = cipher && ctx &&
              EVP_CipherInit_ex2(ctx, cipher, key->secret.data(), iv, encrypt ? 1 : 0, nullptr) &&
              EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
    int first = 0, last = 0;
    // The final step appends behind what the update wrote. Encrypting 16 bytes with AES and
    // padding gives 16 from the update and 16 more from the final step, so `out` must have room
    // for the input plus one block.
    ok = ok && EVP_CipherUpdate(ctx, out.data(), &first, in, int(length)) &&
         EVP_CipherFinal_ex(ctx, out.data() + first, &last);
    written = ok ? size_t(first) + size_t(last) : 0;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return ok;
}

// Common body of encryption and decryption. It checks the arguments, answers the size, runs the
// cipher into a scratch buffer and only then writes the output and the chain, so a failed call
// leaves both as they were.
NTSTATUS bcryptCrypt(bool encrypt, BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo,
                     PUCHAR pbIV, ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult,
                     ULONG dwFlags)
{
    BCryptKeyObject* key = bcryptObject<BCryptKeyObject>(hKey, kKeyTag);
    if (!key) return STATUS_INVALID_HANDLE;
    if (pPaddingInfo || !pcbResult || (dwFlags & ~BCRYPT_BLOCK_PADDING) || (cbInput && !pbInput))
        return STATUS_INVALID_PARAMETER;
    const ULONG block = key->info->blockLength;
    if (pbIV && cbIV != block) return STATUS_INVALID_PARAMETER;
    // Keeps the length within the int that OpenSSL takes, and the padded size within 32 bits: at
    // the limit it is 0x80000000 for AES.
    if (cbInput > 0x7FFFFFF0u) return STATUS_INVALID_BUFFER_SIZE;
    const bool padding = dwFlags & BCRYPT_BLOCK_PADDING;
    // Padded encryption is the one case that accepts a partial last block.
    if ((!padding || !encrypt) && cbInput % block) return STATUS_INVALID_BUFFER_SIZE;
    // Padded cipher text holds at least one block even for an empty message; zero would pass the
    // remainder test above.
    if (padding && !encrypt && cbInput == 0) return STATUS_INVALID_BUFFER_SIZE;
    // Padding adds 1 to a whole block of bytes, so with AES 5 bytes need 16 and 16 bytes need 32.
    const ULONG needed = encrypt && padding ? (cbInput / block + 1) * block : cbInput;
    *pcbResult = needed;
    if (!pbOutput) return STATUS_SUCCESS;
    // For a padded decryption `needed` is just an upper bound, so its buffer is judged below, when
    // the true length is known.
    if (cbOutput < needed && !(padding && !encrypt)) return STATUS_BUFFER_TOO_SMALL;

    // Points to the value that is both the IV of this call and the place where the next call's IV
    // is stored.
    uint8_t* chain = pbIV ? pbIV : key->chain;
    std::vector<uint8_t> out(size_t(cbInput) + block);
    size_t written = 0;
    if (!bcryptRunCipher(key, encrypt, padding, chain, pbInput, cbInput, out, written)) {
        // The scratch buffer may hold decrypted bytes, so every way out from here on wipes it.
        OPENSSL_cleanse(out.data(), out.size());
        *pcbResult = 0;
        return encrypt ? STATUS_INTERNAL_ERROR : STATUS_DATA_ERROR;
    }
    // Reached by padded decryption alone. If one AES block decrypts to 5 bytes and the buffer has
    // 4, the answer is 5, and the unchanged chain lets the caller repeat the call with a larger
    // buffer.
    if (cbOutput < written) {
        OPENSSL_cleanse(out.data(), out.size());
        *pcbResult = ULONG(written);
        return STATUS_BUFFER_TOO_SMALL;
    }
    // The next call chains on from the last cipher block, read before an in-place write.
    const bool advance = encrypt ? written >= block : cbInput >= block;
    uint8_t next[16];
    // The last cipher block ends the result when encrypting and the input when decrypting; of 32
    // AES bytes it is bytes 16 to 31. An empty call without padding has no such block and leaves
    // the chain alone.
    if (advance) std::memcpy(next, encrypt ? out.data() + written - block : pbInput + cbInput - block, block);
    if (written) std::memcpy(pbOutput, out.data(), written);
    if (advance) std::memcpy(chain, next, block);
    OPENSSL_cleanse(out.data(), out.size());
    *pcbResult = ULONG(written);
    return STATUS_SUCCESS;
}

// Also clears up a hash that BCryptCreateHash could not finish building; OpenSSL's free functions
// accept the null contexts.
void bcryptFreeHash(BCryptHashObject* hash)
{
    EVP_MD_CTX_free(hash->md);
    EVP_MAC_CTX_free(hash->mac);
    hash->tag = 0;
    delete hash;
}

} // namespace

// Finds the table row for the name and wraps it in a new object that the caller must close. The
// output handle is cleared before the other checks, so a failure leaves null there.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                     LPCWSTR pszImplementation, ULONG dwFlags)
{
    if (!phAlgorithm) return STATUS_INVALID_PARAMETER;
    *phAlgorithm = nullptr;
    if (!pszAlgId || (dwFlags & ~BCRYPT_ALG_HANDLE_HMAC_FLAG)) return STATUS_INVALID_PARAMETER;
    // There is one provider, the built-in one, asked for by passing no name; a named one is not
    // found.
    if (pszImplementation) return STATUS_NOT_FOUND;
    const BCryptAlgorithmInfo* info = nullptr;
    for (const BCryptAlgorithmInfo& candidate : kBCryptAlgorithms)
        if (bcryptNameIs(pszAlgId, candidate.name)) info = &candidate;
    if (!info) return STATUS_NOT_FOUND;
    const bool hmac = dwFlags & BCRYPT_ALG_HANDLE_HMAC_FLAG;
    // HMAC needs an underlying digest, so the flag is refused for ciphers and "RNG".
    if (hmac && info->kind != BCryptKind::Hash) return STATUS_NOT_SUPPORTED;
    // A missing library context is reported at open, before anything is allocated.
    if (!crypto_library::context()) return STATUS_INTERNAL_ERROR;
    BCryptAlgorithmObject* algorithm = new (std::nothrow) BCryptAlgorithmObject();
    if (!algorithm) return STATUS_NO_MEMORY;
    algorithm->info = info;
    algorithm->hmac = hmac;
    *phAlgorithm = algorithm;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags)
{
    BCryptAlgorithmObject* algorithm = bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag);
    if (!algorithm) return STATUS_INVALID_HANDLE;
    // A refused flag leaves the algorithm open, and the handle still has to be closed.
    if (dwFlags) return STATUS_INVALID_PARAMETER;
    algorithm->tag = 0;
    delete algorithm;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput, ULONG cbOutput,
                           ULONG* pcbResult, ULONG dwFlags)
{
    const BCryptAlgorithmInfo* info = nullptr;
    const BCryptKeyObject* key = nullptr;
    // The tag picks the struct to cast to; a key is also passed on as such, because "KeyLength"
    // needs its secret.
    switch (bcryptTagOf(hObject)) {
    case kAlgorithmTag:
        info = static_cast<BCryptAlgorithmObject*>(hObject)->info;
        break;
    case kHashTag:
        info = static_cast<BCryptHashObject*>(hObject)->info;
        break;
    case kKeyTag:
        key = static_cast<BCryptKeyObject*>(hObject);
        info = key->info;
        break;
    default:
        return STATUS_INVALID_HANDLE;
    }
    if (!pszProperty || !pcbResult || dwFlags) return STATUS_INVALID_PARAMETER;
    return bcryptProperty(info, key, pszProperty, pbOutput, cbOutput, pcbResult);
}

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, PUCHAR /*pbHashObject*/,
                          ULONG /*cbHashObject*/, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags)
{
    if (phHash) *phHash = nullptr;
    BCryptAlgorithmObject* algorithm = bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag);
    if (!algorithm || algorithm->info->kind != BCryptKind::Hash) return STATUS_INVALID_HANDLE;
    // A secret for an algorithm opened without the HMAC flag is an error, not silently ignored. An
    // HMAC with an empty secret is allowed.
    if (!phHash || dwFlags || (cbSecret && !pbSecret) || (cbSecret && !algorithm->hmac))
        return STATUS_INVALID_PARAMETER;
    BCryptHashObject* hash = new (std::nothrow) BCryptHashObject();
    if (!hash) return STATUS_NO_MEMORY;
    hash->info = algorithm->info;
    bool ok = false;
    if (algorithm->hmac) {
        hash->mac = crypto_library::hmac() ? EVP_MAC_CTX_new(crypto_library::hmac()) : nullptr;
        // The cast is there because OpenSSL's parameter type takes a non-const pointer; the length
        // 0 makes it measure the string itself.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(
                                   OSSL_MAC_PARAM_DIGEST, const_cast<char*>(hash->info->opensslName), 0),
                               OSSL_PARAM_construct_end()};
        // EVP_MAC_init takes a null key to mean that no key is being given, so an empty secret is
        // passed as a real address with length 0.
        static const unsigned char none = 0;
        ok = hash->mac && EVP_MAC_init(hash->mac, cbSecret ? pbSecret : &none, cbSecret, params);
    } else {
        EVP_MD* md = EVP_MD_fetch(crypto_library::context(), hash->info->opensslName, nullptr);
        hash->md = EVP_MD_CTX_new();
        ok = md && hash->md && EVP_DigestInit_ex2(hash->md, md, nullptr);
        // The digest context holds its own reference, so the fetched one is released here on
        // success and failure alike.
        EVP_MD_free(md);
    }
    if (!ok) {
        bcryptFreeHash(hash);
        return STATUS_INTERNAL_ERROR;
    }
    *phHash = hash;
    return STATUS_SUCCESS;
}

NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash)
{
    BCryptHashObject* hash = bcryptObject<BCryptHashObject>(hHash, kHashTag);
    if (!hash) return STATUS_INVALID_HANDLE;
    bcryptFreeHash(hash);
    return STATUS_SUCCESS;
}

NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags)
{
    BCryptHashObject* hash = bcryptObject<BCryptHashObject>(hHash, kHashTag);
    if (!hash || hash->finished) return STATUS_INVALID_HANDLE;
    if (dwFlags || (cbInput && !pbInput)) return STATUS_INVALID_PARAMETER;
    // Empty input succeeds without touching the context, and its pointer may be null.
    if (!cbInput) return STATUS_SUCCESS;
    bool ok = hash->mac ? EVP_MAC_update(hash->mac, pbInput, cbInput)
                        : EVP_DigestUpdate(hash->md, pbInput, cbInput);
    return ok ? STATUS_SUCCESS : STATUS_INTERNAL_ERROR;
}

NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG dwFlags)
{
    BCryptHashObject* hash = bcryptObject<BCryptHashObject>(hHash, kHashTag);
    if (!hash || hash->finished) return STATUS_INVALID_HANDLE;
    // The size must match exactly: SHA256 takes 32, and a larger buffer is refused too. A refusal
    // here leaves the hash unfinished, so the call can be repeated.
    if (dwFlags || !pbOutput || cbOutput != hash->info->digestLength) return STATUS_INVALID_PARAMETER;
    size_t macLength = 0;
    unsigned int mdLength = 0;
    bool ok = hash->mac ? EVP_MAC_final(hash->mac, pbOutput, &macLength, cbOutput)
                        : EVP_DigestFinal_ex(hash->md, pbOutput, &mdLength);
    // Set even when OpenSSL fails, so that a context whose final step has run is not used again.
    hash->finished = true;
    return ok ? STATUS_SUCCESS : STATUS_INTERNAL_ERROR;
}

// Takes either the system flag with a null handle or an open "RNG" algorithm with no flag; mixing
// them is refused. Both draw from the same library context.
NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer, ULONG dwFlags)
{
    if (dwFlags & ~BCRYPT_USE_SYSTEM_PREFERRED_RNG) return STATUS_INVALID_PARAMETER;
    if (dwFlags & BCRYPT_USE_SYSTEM_PREFERRED_RNG) {
        if (hAlgorithm) return STATUS_INVALID_PARAMETER;
    } else {
        BCryptAlgorithmObject* algorithm = bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag);
        if (!algorithm || algorithm->info->kind != BCryptKind::Random) return STATUS_INVALID_HANDLE;
    }
    if (cbBuffer && !pbBuffer) return STATUS_INVALID_PARAMETER;
    // Fills the buffer in pieces of at most 1 GiB, so a 3 GiB request takes three rounds. If a
    // later piece fails, the earlier ones remain written. A zero length succeeds at once.
    for (ULONG done = 0; done < cbBuffer;) {
        const ULONG chunk = std::min<ULONG>(cbBuffer - done, 1u << 30);
        if (RAND_bytes_ex(crypto_library::context(), pbBuffer + done, chunk, 0) != 1)
            return STATUS_INTERNAL_ERROR;
        done += chunk;
    }
    return STATUS_SUCCESS;
}

NTSTATUS BCryptGenerateSymmetricKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey,
                                    PUCHAR /*pbKeyObject*/, ULONG /*cbKeyObject*/, PUCHAR pbSecret,
                                    ULONG cbSecret, ULONG dwFlags)
{
    if (phKey) *phKey = nullptr;
    BCryptAlgorithmObject* algorithm = bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag);
    if (!algorithm || algorithm->info->kind != BCryptKind::Cipher) return STATUS_INVALID_HANDLE;
    // A null secret is refused here; its length is judged in bcryptMakeKey.
    if (!phKey || !pbSecret || dwFlags) return STATUS_INVALID_PARAMETER;
    return bcryptMakeKey(algorithm, pbSecret, cbSecret, phKey);
}

NTSTATUS BCryptGenerateKeyPair(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey, ULONG /*dwLength*/,
                               ULONG /*dwFlags*/)
{
    if (phKey) *phKey = nullptr;
    // A bad handle is still told apart from a valid one, which gets STATUS_NOT_SUPPORTED whatever
    // its kind.
    if (!bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag)) return STATUS_INVALID_HANDLE;
    return STATUS_NOT_SUPPORTED;
}

NTSTATUS BCryptImportKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE hImportKey, LPCWSTR pszBlobType,
                         BCRYPT_KEY_HANDLE* phKey, PUCHAR /*pbKeyObject*/, ULONG /*cbKeyObject*/,
                         PUCHAR pbInput, ULONG cbInput, ULONG dwFlags)
{
    if (phKey) *phKey = nullptr;
    BCryptAlgorithmObject* algorithm = bcryptObject<BCryptAlgorithmObject>(hAlgorithm, kAlgorithmTag);
    if (!algorithm || algorithm->info->kind != BCryptKind::Cipher) return STATUS_INVALID_HANDLE;
    if (!phKey || !pszBlobType || !pbInput || dwFlags) return STATUS_INVALID_PARAMETER;
    // Wrapped keys and other blob kinds are not offered.
    if (hImportKey || !bcryptNameIs(pszBlobType, u"KeyDataBlob")) return STATUS_NOT_SUPPORTED;
    BCRYPT_KEY_DATA_BLOB_HEADER header;
    if (cbInput < sizeof header) return STATUS_INVALID_PARAMETER;
    // Copied out because the caller's bytes need not be aligned for the struct.
    std::memcpy(&header, pbInput, sizeof header);
    // The size check above keeps the subtraction from wrapping. If 16 bytes follow the header,
    // cbKeyData may be at most 16; when it is less, the bytes behind the key are ignored.
    if (header.dwMagic != BCRYPT_KEY_DATA_BLOB_MAGIC || header.dwVersion != BCRYPT_KEY_DATA_BLOB_VERSION1 ||
        header.cbKeyData > cbInput - sizeof header)
        return STATUS_INVALID_PARAMETER;
    return bcryptMakeKey(algorithm, pbInput + sizeof header, header.cbKeyData, phKey);
}

NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey)
{
    BCryptKeyObject* key = bcryptObject<BCryptKeyObject>(hKey, kKeyTag);
    if (!key) return STATUS_INVALID_HANDLE;
    // Both wipes come before the delete, while the memory still belongs to the key.
    // OPENSSL_cleanse is used since a compiler may drop a plain memset on memory about to be
    // freed.
    OPENSSL_cleanse(key->secret.data(), key->secret.size());
    OPENSSL_cleanse(key->chain, sizeof key->chain);
    key->tag = 0;
    delete key;
    return STATUS_SUCCESS;
}

// Without padding or an IV, two calls of 16 bytes on a new AES key give the same cipher text as
// one call of 32, because the second starts from the first one's last block.
NTSTATUS BCryptEncrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags)
{
    return bcryptCrypt(true, hKey, pbInput, cbInput, pPaddingInfo, pbIV, cbIV, pbOutput, cbOutput, pcbResult,
                       dwFlags);
}

// Uses the same key chain as encryption. Decrypting with the key that has just encrypted, and no
// IV, therefore starts from the last cipher block and not from the value the encryption began
// with.
NTSTATUS BCryptDecrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags)
{
    return bcryptCrypt(false, hKey, pbInput, cbInput, pPaddingInfo, pbIV, cbIV, pbOutput, cbOutput, pcbResult,
                       dwFlags);
}
