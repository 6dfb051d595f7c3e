#pragma once
// The Windows cryptography entry points (BCrypt*) under their published names and argument
// lists, over libcrypto in the stack's private library context, for code written against that
// interface. What they offer:
//   hashes    "MD5", "SHA1", "SHA256", "SHA384", "SHA512"; with BCRYPT_ALG_HANDLE_HMAC_FLAG at
//             open, HMAC of that digest keyed by the secret given to BCryptCreateHash;
//   random    "RNG", or no algorithm with BCRYPT_USE_SYSTEM_PREFERRED_RNG;
//   ciphers   "AES" (16, 24 or 32-byte keys) and "3DES" (24-byte keys) in CBC mode, keys made
//             from a secret (BCryptGenerateSymmetricKey) or a "KeyDataBlob" (BCryptImportKey).
// Every call checks its handles and buffers and answers a failure status rather than success
// with nothing done; key pairs are not offered (STATUS_NOT_SUPPORTED), since without the
// finalising and export calls nothing could use one. Hash and key objects are always allocated
// here: a caller's object buffer is accepted and left unused. Key material is wiped when freed.
//
// CBC chaining: with an IV buffer (of the block length) the call starts from it and writes the
// last cipher block back into it, so the next call continues the chain; without one the key's
// own chain value (zero at first) is used and carried on.

#include "RDP/portability/WinTypes.h"

using NTSTATUS = int32_t;
using BCRYPT_HANDLE = void*;
using BCRYPT_ALG_HANDLE = void*;
using BCRYPT_HASH_HANDLE = void*;
using BCRYPT_KEY_HANDLE = void*;
using PUCHAR = unsigned char*;

// The status values these calls answer, in their own namespace: the device-redirection channel
// declares a few of the same names with another type.
namespace bcrypt_status {
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_INVALID_HANDLE = NTSTATUS(0xC0000008);
inline constexpr NTSTATUS STATUS_INVALID_PARAMETER = NTSTATUS(0xC000000D);
inline constexpr NTSTATUS STATUS_NO_MEMORY = NTSTATUS(0xC0000017);
inline constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = NTSTATUS(0xC0000023);
inline constexpr NTSTATUS STATUS_DATA_ERROR = NTSTATUS(0xC000003E);
inline constexpr NTSTATUS STATUS_NOT_SUPPORTED = NTSTATUS(0xC00000BB);
inline constexpr NTSTATUS STATUS_INTERNAL_ERROR = NTSTATUS(0xC00000E5);
inline constexpr NTSTATUS STATUS_INVALID_BUFFER_SIZE = NTSTATUS(0xC0000206);
inline constexpr NTSTATUS STATUS_NOT_FOUND = NTSTATUS(0xC0000225);
} // namespace bcrypt_status

inline constexpr ULONG BCRYPT_ALG_HANDLE_HMAC_FLAG = 0x00000008;
inline constexpr ULONG BCRYPT_USE_SYSTEM_PREFERRED_RNG = 0x00000002;
inline constexpr ULONG BCRYPT_BLOCK_PADDING = 0x00000001;
inline constexpr ULONG BCRYPT_KEY_DATA_BLOB_MAGIC = 0x4d42444b;
inline constexpr ULONG BCRYPT_KEY_DATA_BLOB_VERSION1 = 1;

// The header of a "KeyDataBlob"; the key bytes follow it.
struct BCRYPT_KEY_DATA_BLOB_HEADER {
    ULONG dwMagic;
    ULONG dwVersion;
    ULONG cbKeyData;
};

// Properties answered by BCryptGetProperty: "ObjectLength", "HashDigestLength" and
// "HashBlockLength" (hash algorithms and hashes), "BlockLength" and "KeyLength" (ciphers and
// their keys, the key length in bits), "ChainingMode" (L"ChainingModeCBC") and "AlgorithmName"
// (NUL-terminated UTF-16 strings). With no output buffer the size is answered alone.

// The one built-in provider is asked for with no implementation name; a named one is not found.
NTSTATUS BCryptOpenAlgorithmProvider(BCRYPT_ALG_HANDLE* phAlgorithm, LPCWSTR pszAlgId,
                                     LPCWSTR pszImplementation, ULONG dwFlags);
NTSTATUS BCryptCloseAlgorithmProvider(BCRYPT_ALG_HANDLE hAlgorithm, ULONG dwFlags);
NTSTATUS BCryptGetProperty(BCRYPT_HANDLE hObject, LPCWSTR pszProperty, PUCHAR pbOutput, ULONG cbOutput,
                           ULONG* pcbResult, ULONG dwFlags);

NTSTATUS BCryptCreateHash(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_HASH_HANDLE* phHash, PUCHAR pbHashObject,
                          ULONG cbHashObject, PUCHAR pbSecret, ULONG cbSecret, ULONG dwFlags);
NTSTATUS BCryptDestroyHash(BCRYPT_HASH_HANDLE hHash);
NTSTATUS BCryptHashData(BCRYPT_HASH_HANDLE hHash, PUCHAR pbInput, ULONG cbInput, ULONG dwFlags);
// cbOutput must be the digest length; the hash takes no more data afterwards.
NTSTATUS BCryptFinishHash(BCRYPT_HASH_HANDLE hHash, PUCHAR pbOutput, ULONG cbOutput, ULONG dwFlags);

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE hAlgorithm, PUCHAR pbBuffer, ULONG cbBuffer, ULONG dwFlags);

NTSTATUS BCryptGenerateSymmetricKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey,
                                    PUCHAR pbKeyObject, ULONG cbKeyObject, PUCHAR pbSecret, ULONG cbSecret,
                                    ULONG dwFlags);
NTSTATUS BCryptGenerateKeyPair(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE* phKey, ULONG dwLength,
                               ULONG dwFlags);
NTSTATUS BCryptImportKey(BCRYPT_ALG_HANDLE hAlgorithm, BCRYPT_KEY_HANDLE hImportKey, LPCWSTR pszBlobType,
                         BCRYPT_KEY_HANDLE* phKey, PUCHAR pbKeyObject, ULONG cbKeyObject, PUCHAR pbInput,
                         ULONG cbInput, ULONG dwFlags);
NTSTATUS BCryptDestroyKey(BCRYPT_KEY_HANDLE hKey);

// With no output buffer *pcbResult receives the size needed (for a padded decryption, the input
// length, an upper bound). Input and output may be the same buffer. Without BCRYPT_BLOCK_PADDING
// the input must be whole blocks (STATUS_INVALID_BUFFER_SIZE); a padded decryption whose padding
// is wrong answers STATUS_DATA_ERROR with nothing written. pPaddingInfo must be null.
NTSTATUS BCryptEncrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags);
NTSTATUS BCryptDecrypt(BCRYPT_KEY_HANDLE hKey, PUCHAR pbInput, ULONG cbInput, void* pPaddingInfo, PUCHAR pbIV,
                       ULONG cbIV, PUCHAR pbOutput, ULONG cbOutput, ULONG* pcbResult, ULONG dwFlags);
