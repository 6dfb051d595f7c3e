#pragma once
// Test support: proprietary server certificates as a terminal server makes them, signed with the
// private half of the published terminal-server signing key, with knobs to spoil each part.

#include "RDP/update/RdpCertificate.h"
#include "RDP/encoding/Crypto.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace halvane::test::rdp {

// The published private exponent of the terminal-server signing key, little-endian.
inline const uint8_t kTsskPrivateExponent[64] = {
    0x87, 0xa7, 0x19, 0x32, 0xda, 0x11, 0x87, 0x55, 0x58, 0x00, 0x16, 0x16, 0x25, 0x65, 0x68, 0xf8,
    0x24, 0x3e, 0xe6, 0xfa, 0xe9, 0x67, 0x49, 0x94, 0xcf, 0x92, 0xcc, 0x33, 0x99, 0xe8, 0x08, 0x60,
    0x17, 0x9a, 0x12, 0x9f, 0x24, 0xdd, 0xb1, 0x24, 0x99, 0xc7, 0x3a, 0xb8, 0x0a, 0x7b, 0x0d, 0xdd,
    0x35, 0x07, 0x79, 0x17, 0x0b, 0x51, 0x9b, 0xb3, 0xc7, 0x10, 0x01, 0x13, 0xe7, 0x3f, 0xf3, 0x5f};

struct ProprietaryCertificate {
    uint32_t version = 1;
    uint32_t modulusLength = 64;
    uint32_t exponent = 65537;
    uint32_t magic = 0x31415352;
    uint16_t signatureLength = 72;
    uint8_t signatureTail = 0; // the last of the 8 padding bytes behind the signature
    bool corruptAfterSigning = false;
    // keylen as written, 0 for modulusLength + 8.
    uint32_t keyLength = 0;

    std::vector<uint8_t> modulus() const
    {
        std::vector<uint8_t> bytes(modulusLength);
        for (uint32_t i = 0; i < modulusLength; ++i)
            bytes[i] = uint8_t(i * 37 + 11);
        if (modulusLength) bytes.back() |= 0x80;
        return bytes;
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        auto u16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        const uint32_t keylen = keyLength ? keyLength : modulusLength + 8;
        u32(version);
        u32(1);
        u32(1);
        u16(6);
        u16(20 + modulusLength + 8);
        u32(magic);
        u32(keylen);
        u32(modulusLength * 8);
        u32(modulusLength - 1);
        u32(exponent);
        const std::vector<uint8_t> m = modulus();
        out.insert(out.end(), m.begin(), m.end());
        out.insert(out.end(), 8, 0);
        uint8_t block[64] = {};
        CryptoMd5 md5 = crypto_md5_init();
        crypto_md5_update(md5, out.data(), uint32_t(out.size()));
        crypto_md5_final(md5, block);
        std::memset(block + 17, 0xFF, 45);
        block[62] = 1;
        uint8_t signature[64] = {};
        crypto_rsa_private_encrypt(block, 64, 64, kRdpTsskModulus, kTsskPrivateExponent, signature);
        if (corruptAfterSigning) out[40] ^= 1;
        u16(8);
        u16(signatureLength);
        out.insert(out.end(), signature, signature + 64);
        out.insert(out.end(), 7, 0);
        out.push_back(signatureTail);
        out.resize(out.size() - (72 - std::min<size_t>(72, signatureLength)));
        return out;
    }
};

} // namespace halvane::test::rdp
