/*
 * Keeps the server's version and capabilities, and answers questions about them from plain flags
 * and a 128-bit command set.
 */
#include "Engine/RFB/Client/RFBClientServerInfo.h"

#include <openssl/crypto.h>

#include <cstring>

RFBClientServerInfo::~RFBClientServerInfo()
{
    OPENSSL_cleanse(supportedCommands_, sizeof supportedCommands_);
}

void RFBClientServerInfo::setVersion(int32_t major, int32_t minor)
{
    major_ = major;
    minor_ = minor;
}

void RFBClientServerInfo::acceptVersion()
{
    reasonStrings_ = major_ == 3 && minor_ >= 8 && minor_ != 889;
}

void RFBClientServerInfo::setSessionCapabilities(uint32_t flags, const uint8_t* commands)
{
    observeOnly_ = flags & 1;
    std::memcpy(supportedCommands_, commands, sizeof supportedCommands_);
}

bool RFBClientServerInfo::isCommandSupported(int32_t command) const
{
    if (command < 0 || command > 127) return false;
    // Bit 7 of a byte is its lowest command: 20 is in byte 2, shifted by 7 - 4 = 3, so mask 0x08.
    return (supportedCommands_[command / 8] >> (7 - command % 8)) & 1;
}
