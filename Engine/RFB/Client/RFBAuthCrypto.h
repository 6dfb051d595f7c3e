#pragma once
// The cryptography of the VNC authentication exchanges, apart from their bytes on the wire:
// the VNC DES challenge answer, the MS-Logon II chaining and the Apple Diffie-Hellman key
// agreement with its checks of the server's values.
//
// None of these protects against a man in the middle: the server chooses the groups and nothing
// authenticates its values. They keep a passive listener from reading the credentials.

#include "RizuDuvadudova/YResult.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YString;

class RFBAuthCrypto {
public:
    // The smallest Apple Diffie-Hellman prime accepted, in bytes (1024 bits).
    static constexpr size_t kMinimumAppleKeyLength = 128;
    // The largest one: the length is a 16-bit field, but nothing beyond 8192 bits is plausible.
    static constexpr size_t kMaximumAppleKeyLength = 1024;

    // The password's UTF-8 bytes cut or zero-padded to `length` bytes (a null password gives zeros).
    static std::vector<uint8_t> paddedUTF8(const YString* text, size_t length);
    // Each 8-byte half of the challenge encrypted with single DES under the 8-byte key (VNC key
    // bit order).
    static void vncResponse(const uint8_t key[8], const uint8_t challenge[16], uint8_t response[16]);
    // In place: the first block XORed with the key, every block DES-encrypted under the key and
    // XORed into the next before that one is encrypted (CBC with the key as starting block). The
    // length is a multiple of 8.
    static void msLogonEncrypt(uint8_t* buffer, size_t length, const uint8_t key[8]);

    // Apple Diffie-Hellman: from the generator, the prime and the server's public value (both
    // `length` big-endian bytes), the client's public value (`length` bytes) and the 16-byte key
    // (MD5 of the shared secret as `length` bytes). -1 when the length is outside the bounds
    // above, the prime is even or the server's value is not strictly between 1 and p - 1; -1 also
    // when no random bytes can be had.
    static YResult appleKeyAgreement(uint32_t generator, const uint8_t* prime, const uint8_t* serverPublic,
                                     size_t length, std::vector<uint8_t>* clientPublic, uint8_t key[16]);
};
