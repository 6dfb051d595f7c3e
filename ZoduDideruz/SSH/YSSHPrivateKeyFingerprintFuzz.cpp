// Any text, pasted or read from a file, named by its key's fingerprint: the OpenSSH key's wire
// data (the input after the magic, base64 inside the armour) and OpenSSL's PEM reader may meet
// anything; no input may crash or overread.

#include "ZoduDideruz/SSH/YSSHPrivateKeyFingerprint.h"

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Half the runs as an OpenSSH key whose body is the input, so that the wire reader sees it.
    std::string text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] & 1) {
        const std::string body = std::string("openssh-key-v1", 15) + text.substr(1);
        std::string encoded(4 * ((body.size() + 2) / 3) + 1, '\0');
        encoded.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                              reinterpret_cast<const unsigned char*>(body.data()), int(body.size()))));
        text = "-----BEGIN OPENSSH PRIVATE KEY-----\n" + encoded + "\n-----END OPENSSH PRIVATE KEY-----\n";
    }
    (void)YSSHPrivateKeyFingerprint(YString::stringWithBytes(text.data(), text.size(), kYStringEncodingUTF8).get());
    return 0;
}
