#include "RDP/update/RdpSettings.h"

#include "RDP/portability/WinSysInfo.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

constexpr const char* kClientDirectory = "C:\\Windows\\System32\\mstscax.dll";

// One byte per order index: 1 at 0-4, 7-11, 15-22 and 24-27.
void fillDefaultOrderSupport(uint8_t* support)
{
    for (uint32_t index = 0; index < kRdpOrderSupportSize; ++index)
        support[index] = (index <= 4 || (index >= 7 && index <= 11) || (index >= 15 && index <= 22) ||
                          (index >= 24 && index <= 27))
                             ? 1
                             : 0;
}

void fillDefaultCaches(rdpClientSettings* s)
{
    static constexpr uint32_t kCellEntries[kRdpBitmapCacheCellCount] = {600, 600, 2048, 4096, 2048};
    for (uint32_t i = 0; i < kRdpBitmapCacheCellCount; ++i)
        s->bitmapCacheCells[i] = {kCellEntries[i], false};
    static constexpr uint16_t kGlyphCells[kRdpGlyphCacheCount] = {4, 4, 8, 8, 16, 32, 64, 128, 256, 256};
    for (uint32_t i = 0; i < kRdpGlyphCacheCount; ++i)
        s->glyphCacheDefinitions[i] = {uint16_t(i == 9 ? 64 : 254), kGlyphCells[i]};
    *s->fragmentCacheDefinition = {256, 256};
}

// gethostname's answer cut to 31 characters; the buffer is zeroed, so the NUL is always there.
void fillClientComputerName(char* name)
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return;
    std::strncpy(name, host, kRdpClientNameSize - 1);
}

char* netbiosName()
{
    DWORD size = 0;
    GetComputerNameExA(ComputerNameNetBIOS, nullptr, &size);
    if (size == 0) return nullptr;
    char* name = static_cast<char*>(std::calloc(size + 1, 1));
    if (name && !GetComputerNameExA(ComputerNameNetBIOS, name, &size)) {
        std::free(name);
        return nullptr;
    }
    return name;
}

void setDefaults(rdpClientSettings* s)
{
    s->port = 3389;
    s->rdpRevision = 7;
    s->desktopWidth = 1024;
    s->desktopHeight = 768;
    s->colorDepth = 16;
    s->clientBuildNumber = 2600;
    s->staticChannelCapacity = kRdpStaticChannelCapacity;
    s->monitorCapacity = kRdpMonitorCapacity;
    s->autoReconnect = true;
    s->autoReconnectMaxAttempts = 20;
    s->experienceFlags = 7;
    s->allowTlsSecurity = true;
    s->allowNlaSecurity = true;
    s->allowRdpSecurity = true;
    s->nlaEnabled = true;
    s->negotiateSecurity = true;
    s->routingCookieLimit = 255;
    s->tsgRpcTransport = true;
    s->tsgRdgTransport = true;
    s->tsgUsageSetting = 1;
    s->iconCacheCount = 3;
    s->iconCacheEntries = 12;
    s->refreshRectOn = true;
    s->suppressOutputOn = true;
    s->fastPathOutputOn = true;
    s->saltedMac = true;
    s->allowResize = true;
    s->bitmapCacheOn = true;
    s->bitmapCacheVersionSetting = 1;
    s->bitmapCacheCellCount = kRdpBitmapCacheCellCount;
    s->colorPointer = true;
    s->pointerCacheEntries = 20;
    s->keyboardKind = 4;
    s->keyboardFunctionKeyCount = 12;
    s->fastPathInputOn = true;
    s->glyphCacheLevel = 2;
    s->offscreenCache = true;
    s->offscreenCacheKilobytes = 7680;
    s->offscreenCacheSlots = 2000;
    s->channelChunkSize = 1600;
    s->soundBeeps = true;
    s->multifragmentMaxSize = 0x200000;
    s->largePointer = true;
    s->unackedFrameLimit = 2;
    s->nineGridCacheSize = 2560;
    s->nineGridCacheEntries = 256;
    s->reservedCount = 16;
}

template <class T> T* zeroed(uint32_t count)
{
    return static_cast<T*>(std::calloc(count, sizeof(T)));
}

} // namespace

rdpClientSettings* rdp_settings_new(rdpInstance* owner)
{
    rdpClientSettings* s = zeroed<rdpClientSettings>(1);
    if (!s) return nullptr;
    s->owner = owner;
    s->isServer = owner == nullptr;
    setDefaults(s);
    s->staticChannels = zeroed<rdpChannelEntry>(kRdpStaticChannelCapacity);
    s->monitors = zeroed<rdpMonitorEntry>(kRdpMonitorCapacity);
    s->clientComputerName = zeroed<char>(kRdpClientNameSize);
    s->clientProductIdentifier = zeroed<uint8_t>(kRdpClientNameSize);
    s->drawingOrderSupport = zeroed<uint8_t>(kRdpOrderSupportSize);
    s->serverCapabilitySeen = zeroed<uint8_t>(kRdpCapabilitySeenSize);
    s->bitmapCacheCells = zeroed<rdpBitmapCacheCell>(kRdpBitmapCacheCellCount);
    s->glyphCacheDefinitions = zeroed<rdpGlyphCacheDefinition>(kRdpGlyphCacheCount);
    s->fragmentCacheDefinition = zeroed<rdpGlyphCacheDefinition>(1);
    s->clientReconnectCookie = zeroed<rdpReconnectCookie>(1);
    s->serverReconnectCookie = zeroed<rdpReconnectCookie>(1);
    s->timeZoneInfo = zeroed<rdpTimeZoneInfo>(1);
    s->reservedBuffer = zeroed<uint8_t>(kRdpReservedBufferSize);
    s->clientDirectory = strdup(kClientDirectory);
    if (!s->staticChannels || !s->monitors || !s->clientComputerName || !s->clientProductIdentifier ||
        !s->drawingOrderSupport || !s->serverCapabilitySeen || !s->bitmapCacheCells ||
        !s->glyphCacheDefinitions || !s->fragmentCacheDefinition || !s->clientReconnectCookie ||
        !s->serverReconnectCookie || !s->timeZoneInfo || !s->reservedBuffer || !s->clientDirectory) {
        rdp_settings_free(s);
        return nullptr;
    }
    fillDefaultOrderSupport(s->drawingOrderSupport);
    fillDefaultCaches(s);
    fillClientComputerName(s->clientComputerName);
    s->netbiosComputerName = netbiosName();
    return s;
}

void rdp_settings_free(rdpClientSettings* s)
{
    if (!s) return;
    // The passwords do not outlive the record in freed memory.
    for (char* secret : {s->password, s->tsgPassword})
        if (secret) OPENSSL_cleanse(secret, std::strlen(secret));
    for (char* text :
         {s->serverHost, s->username, s->password, s->domain, s->passwordDigest, s->alternateShell,
          s->shellWorkingDirectory, s->netbiosComputerName, s->clientAddressText, s->clientDirectory,
          s->tsgHost, s->tsgUsername, s->tsgPassword, s->tsgDomain, s->preconnectionPduBlob,
          s->pcapRecordFile, s->pcapPlaybackFile, s->clientComputerName, s->remoteApplicationProgram,
          s->remoteApplicationWorkDir, s->remoteApplicationCmdLine})
        std::free(text);
    std::free(s->staticChannels);
    std::free(s->monitors);
    std::free(s->clientProductIdentifier);
    std::free(s->serverCapabilitySeen);
    std::free(s->drawingOrderSupport);
    std::free(s->serverRandomBytes);
    std::free(s->serverCertificateBytes);
    std::free(s->clientRandomBytes);
    std::free(s->redirectPasswordCookie);
    certificate_destroy(s->serverCertificateInfo);
    std::free(s->clientReconnectCookie);
    std::free(s->serverReconnectCookie);
    std::free(s->timeZoneInfo);
    std::free(s->bitmapCacheCells);
    std::free(s->glyphCacheDefinitions);
    std::free(s->fragmentCacheDefinition);
    std::free(s->reservedBuffer);
    std::free(s);
}
