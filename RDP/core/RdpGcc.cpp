// The client side of the conference: the create request and the client data blocks.

#include "RDP/core/RdpGcc.h"

#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/encoding/Per.h"
#include "RDP/portability/WinConversion.h"

#include <cstring>

namespace {

constexpr const char* kRdpGccTag = "gcc";
constexpr unsigned char kClientKey[] = "Duca";
constexpr uint16_t kCoreLength = 234;
constexpr uint32_t kConnectionLan = 6;
constexpr uint32_t kConnectionAutoDetect = 7;

void putHeader(wStream* s, uint16_t type, uint16_t length)
{
    ws_put_u16(s, type);
    ws_put_u16(s, length);
}

// The text (of at most its field's 32 bytes in the settings) as UTF-16 of at most units - 1
// characters and a zero, the field zero-filled.
void putUnicodeField(wStream* s, const char* text, int units)
{
    WCHAR wide[64] = {};
    const int length = text ? int(strnlen(text, kRdpClientNameSize)) : 0;
    const int written = length ? MultiByteToWideChar(65001, 0, text, length, wide, units - 1) : 0;
    for (int i = 0; i < units; ++i)
        ws_put_u16(s, i < written ? wide[i] : 0);
}

uint32_t coreVersion(uint32_t revision)
{
    if (revision <= 4) return 0x00080001;
    return revision <= 9 ? 0x00080004 : 0x00080005;
}

uint8_t connectionType(rdpClientSettings* settings)
{
    uint32_t kind = settings->connectionKind;
    if (settings->remoteFxCodecOn && !settings->autoDetectNetwork) kind = kConnectionLan;
    if (settings->autoDetectNetwork) settings->connectionKind = kConnectionAutoDetect;
    return uint8_t(kind);
}

uint16_t earlyCapabilities(const rdpClientSettings* settings, uint8_t connection)
{
    uint16_t flags = 0x0001;
    if (settings->colorDepth == 32) flags |= 0x0002;
    if (connection != 0) flags |= 0x0020;
    if (settings->autoDetectNetwork) flags |= 0x0080;
    if (settings->graphicsPipeline) flags |= 0x0100;
    if (settings->heartbeatWanted) flags |= 0x0400;
    return flags;
}

void putCore(wStream* s, rdpClientSettings* settings)
{
    putHeader(s, kGccClientCore, kCoreLength);
    ws_put_u32(s, coreVersion(settings->rdpRevision));
    ws_put_u16(s, uint16_t(settings->desktopWidth));
    ws_put_u16(s, uint16_t(settings->desktopHeight));
    ws_put_u16(s, 0xCA01);
    ws_put_u16(s, 0xAA03);
    ws_put_u32(s, settings->keyboardLayoutId);
    ws_put_u32(s, settings->clientBuildNumber);
    putUnicodeField(s, settings->clientComputerName, 16);
    ws_put_u32(s, settings->keyboardKind);
    ws_put_u32(s, settings->keyboardSubKind);
    ws_put_u32(s, settings->keyboardFunctionKeyCount);
    ws_put_zeros(s, 64);
    ws_put_u16(s, 0xCA01);
    ws_put_u16(s, 1);
    ws_put_u32(s, 0);
    ws_put_u16(s, uint16_t(settings->colorDepth < 24 ? settings->colorDepth : 24));
    ws_put_u16(s, settings->colorDepth == 32 ? 15 : 7);
    const uint8_t connection = connectionType(settings);
    ws_put_u16(s, earlyCapabilities(settings, connection));
    putUnicodeField(s, reinterpret_cast<const char*>(settings->clientProductIdentifier), 32);
    ws_put_u8(s, connection);
    ws_put_u8(s, 0);
    ws_put_u32(s, settings->chosenProtocol);
    ws_put_u32(s, settings->desktopPhysicalWidth);
    ws_put_u32(s, settings->desktopPhysicalHeight);
    ws_put_u16(s, uint16_t(settings->desktopOrientation));
    ws_put_u32(s, settings->desktopScalePercent);
    ws_put_u32(s, settings->deviceScalePercent);
}

void putSecurity(wStream* s, const rdpClientSettings* settings)
{
    putHeader(s, kGccClientSecurity, 12);
    ws_put_u32(s, settings->useStandardSecurity ? settings->encryptionMethod : 0);
    ws_put_u32(s, settings->useStandardSecurity ? 0 : settings->encryptionMethod);
}

void putNetwork(wStream* s, const rdpClientSettings* settings)
{
    const uint32_t count = settings->staticChannelCount;
    putHeader(s, kGccClientNetwork, uint16_t(8 + 12 * count));
    ws_put_u32(s, count);
    for (uint32_t i = 0; i < count; ++i) {
        ws_put_bytes(s, settings->staticChannels[i].name, 8);
        ws_put_u32(s, settings->staticChannels[i].options);
    }
}

void putCluster(wStream* s, const rdpClientSettings* settings)
{
    putHeader(s, kGccClientCluster, 12);
    ws_put_u32(s, settings->consoleSession || settings->redirectionSessionId ? 15 : 13);
    ws_put_u32(s, settings->redirectionSessionId);
}

uint32_t monitorCount(const rdpClientSettings* settings)
{
    return settings->monitorsInUse > 0 ? uint32_t(settings->monitorsInUse) : 0;
}

void putMonitors(wStream* s, const rdpClientSettings* settings)
{
    const uint32_t count = monitorCount(settings);
    putHeader(s, kGccClientMonitor, uint16_t(12 + 20 * count));
    ws_put_u32(s, 0);
    ws_put_u32(s, count);
    for (uint32_t i = 0; i < count; ++i) {
        const rdpMonitorEntry& m = settings->monitors[i];
        ws_put_i32(s, m.x);
        ws_put_i32(s, m.y);
        ws_put_i32(s, m.x + m.width - 1);
        ws_put_i32(s, m.y + m.height - 1);
        ws_put_u32(s, m.isPrimary ? 1 : 0);
    }
}

void putMonitorsExtended(wStream* s, const rdpClientSettings* settings)
{
    const uint32_t count = monitorCount(settings);
    putHeader(s, kGccClientMonitorExtended, uint16_t(16 + 20 * count));
    ws_put_u32(s, 0);
    ws_put_u32(s, 20);
    ws_put_u32(s, count);
    for (uint32_t i = 0; i < count; ++i) {
        ws_put_u32(s, settings->desktopPhysicalWidth);
        ws_put_u32(s, settings->desktopPhysicalHeight);
        ws_put_u32(s, settings->desktopOrientation);
        ws_put_u32(s, settings->desktopScalePercent);
        ws_put_u32(s, settings->deviceScalePercent);
    }
}

void putMonitorBlocks(wStream* s, const rdpClientSettings* settings)
{
    if (settings->monitorsInUse >= 2) putMonitors(s, settings);
    if (settings->monitorAttributes) putMonitorsExtended(s, settings);
}

void putFlagsBlock(wStream* s, uint16_t type, uint32_t flags)
{
    putHeader(s, type, 8);
    ws_put_u32(s, flags);
}

} // namespace

bool gcc_put_client_data_blocks(wStream* s, rdpMcs* mcs, rdpClientSettings* settings)
{
    (void)mcs;
    const uint32_t channels = settings->staticChannelCount;
    const uint32_t monitors = monitorCount(settings);
    if (channels > settings->staticChannelCapacity || monitors > settings->monitorCapacity) return false;
    // Every block this can write, at its largest.
    if (!s->ensureRemainingCapacity(kCoreLength + 12 + 8 + 12 * channels + 12 + 12 + 20 * monitors + 16 +
                                    20 * monitors + 8 + 8))
        return false;
    putCore(s, settings);
    putSecurity(s, settings);
    if (channels) putNetwork(s, settings);
    putCluster(s, settings);
    const bool monitorsWanted = settings->multiMonitor && !settings->monitorSpan;
    if (settings->negotiationResponseFlags & 0x01) {
        if (monitorsWanted) putMonitorBlocks(s, settings);
        if (settings->autoDetectNetwork || settings->heartbeatWanted || settings->multitransportWanted)
            putFlagsBlock(s, kGccClientMessageChannel, 0);
        if (settings->multitransportRequestFlags)
            putFlagsBlock(s, kGccClientMultitransport, settings->multitransportRequestFlags);
    } else if (monitorsWanted) {
        rdp_log(kRdpGccTag, "WARNING: true multi monitor support was not advertised by server!\n");
        if (!settings->multiMonitorForce) {
            rdp_log(kRdpGccTag, "Use /multimon:force to force sending multi monitor information\n");
        } else {
            rdp_log(kRdpGccTag, "Sending multi monitor information anyway (may break connectivity!)\n");
            putMonitorBlocks(s, settings);
        }
    }
    return true;
}

bool gcc_put_conference_create_request(wStream* s, wStream* blocks)
{
    const int length = int(ws_length(blocks));
    if (length > 0x7FFF - 14 || !s->ensureRemainingCapacity(uint64_t(length) + 32)) return false;
    per_write_choice(s, 0);
    per_write_object_identifier(s, kT124Oid);
    per_write_length(s, length + 14);
    per_write_choice(s, 0);
    per_write_selection(s, 0x08);
    per_write_numeric_string(s, reinterpret_cast<const unsigned char*>("1"), 1, 1);
    per_write_padding(s, 1);
    per_write_number_of_sets(s, 1);
    per_write_choice(s, 0xC0);
    per_write_octet_string(s, kClientKey, 4, 4);
    per_write_octet_string(s, blocks->data, length, 0);
    return true;
}
