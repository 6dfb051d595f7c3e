// The settings record: every default against one table, the order-support pattern, the client
// name of a long host name (set in a UTS namespace of a child) and freeing sparse records.

#include "RDP/update/RdpSettings.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Default {
    const char* name;
    uint64_t value;
    uint64_t expected;
};

#define FIELD(f, e)                                                                                          \
    Default                                                                                                  \
    {                                                                                                        \
#f, uint64_t(s->f), uint64_t(e)                                                                      \
    }

TEST(RdpSettings, EveryDefaultHolds)
{
    auto* owner = reinterpret_cast<rdpInstance*>(0x1000);
    rdpClientSettings* s = rdp_settings_new(owner);
    ASSERT_NE(s, nullptr);
    const Default table[] = {
        FIELD(isServer, false),
        FIELD(shareIdentifier, 0),
        FIELD(lastPduSource, 0),
        FIELD(port, 3389),
        FIELD(rdpRevision, 7),
        FIELD(desktopWidth, 1024),
        FIELD(desktopHeight, 768),
        FIELD(colorDepth, 16),
        FIELD(connectionKind, 0),
        FIELD(clientBuildNumber, 2600),
        FIELD(autoDetectNetwork, false),
        FIELD(graphicsPipeline, false),
        FIELD(heartbeatWanted, false),
        FIELD(desktopScalePercent, 0),
        FIELD(deviceScalePercent, 0),
        FIELD(useStandardSecurity, false),
        FIELD(encryptionMethod, 0),
        FIELD(serverEncryptionLevel, 0),
        FIELD(serverRandomSize, 0),
        FIELD(clientRandomSize, 0),
        FIELD(staticChannelCount, 0),
        FIELD(staticChannelCapacity, 32),
        FIELD(redirectionSessionId, 0),
        FIELD(consoleSession, false),
        FIELD(monitorsInUse, 0),
        FIELD(monitorCapacity, 32),
        FIELD(monitorSpan, false),
        FIELD(multiMonitor, false),
        FIELD(multitransportRequestFlags, 0),
        FIELD(autoLogon, false),
        FIELD(compression, false),
        FIELD(soundPlayback, false),
        FIELD(clientAddressIsV6, false),
        FIELD(autoReconnect, true),
        FIELD(autoReconnectMaxAttempts, 20),
        FIELD(experienceFlags, 7),
        FIELD(enableFontSmoothing, false),
        FIELD(noWallpaper, false),
        FIELD(enableDesktopComposition, false),
        FIELD(allowTlsSecurity, true),
        FIELD(allowNlaSecurity, true),
        FIELD(allowRdpSecurity, true),
        FIELD(allowNlaExtended, false),
        FIELD(nlaEnabled, true),
        FIELD(offeredProtocols, 0),
        FIELD(chosenProtocol, 0),
        FIELD(negotiationResponseFlags, 0),
        FIELD(negotiateSecurity, true),
        FIELD(restrictedAdminRequest, false),
        FIELD(cookieShortForm, false),
        FIELD(routingCookieLimit, 255),
        FIELD(preconnectionPduId, 0),
        FIELD(sendPreconnection, false),
        FIELD(redirectPasswordCookieSize, 0),
        FIELD(ignoreCert, false),
        FIELD(gdiInSoftware, false),
        FIELD(authenticateOnly, false),
        FIELD(pcapRecord, false),
        FIELD(pcapPlayback, false),
        FIELD(tsgPort, 0),
        FIELD(tsgEnabled, false),
        FIELD(tsgBypassLocal, false),
        FIELD(tsgRpcTransport, true),
        FIELD(tsgRdgTransport, true),
        FIELD(tsgUsageSetting, 1),
        FIELD(remoteAppMode, false),
        FIELD(iconCacheCount, 3),
        FIELD(iconCacheEntries, 12),
        FIELD(railLanguageBar, false),
        FIELD(railHighDefinition, false),
        FIELD(osMajorKind, 0),
        FIELD(osMinorKind, 0),
        FIELD(refreshRectOn, true),
        FIELD(suppressOutputOn, true),
        FIELD(fastPathOutputOn, true),
        FIELD(saltedMac, true),
        FIELD(allowResize, true),
        FIELD(cacheBitmapV3, false),
        FIELD(bitmapCacheOn, true),
        FIELD(bitmapCacheVersionSetting, 1),
        FIELD(bitmapCacheHostRev2, false),
        FIELD(bitmapCacheCellCount, 5),
        FIELD(colorPointer, true),
        FIELD(pointerCacheEntries, 20),
        FIELD(keyboardLayoutId, 0),
        FIELD(keyboardKind, 4),
        FIELD(keyboardSubKind, 0),
        FIELD(keyboardFunctionKeyCount, 12),
        FIELD(unicodeKeyEvents, false),
        FIELD(fastPathInputOn, true),
        FIELD(horizontalWheel, false),
        FIELD(glyphCacheLevel, 2),
        FIELD(offscreenCache, true),
        FIELD(offscreenCacheKilobytes, 7680),
        FIELD(offscreenCacheSlots, 2000),
        FIELD(channelChunkSize, 1600),
        FIELD(soundBeeps, true),
        FIELD(multifragmentMaxSize, 0x200000),
        FIELD(largePointer, true),
        FIELD(surfaceCommandsSeen, false),
        FIELD(frameMarkerSupport, false),
        FIELD(remoteFxCodecOn, false),
        FIELD(remoteFxMode, 0),
        FIELD(nsCodecOn, false),
        FIELD(unackedFrameLimit, 2),
        FIELD(jpegCodecOn, false),
        FIELD(drawNineGrid, false),
        FIELD(nineGridCacheSize, 2560),
        FIELD(nineGridCacheEntries, 256),
        FIELD(drawGdiPlus, false),
        FIELD(gdiPlusCache, false),
        FIELD(reservedCount, 16),
        FIELD(desktopPhysicalWidth, 0),
        FIELD(desktopPhysicalHeight, 0),
        FIELD(desktopOrientation, 0),
        FIELD(serverCertificateSize, 0),
        FIELD(multiMonitorForce, false),
        FIELD(monitorAttributes, false),
        FIELD(multitransportWanted, false),
        FIELD(soundOnServer, false),
        FIELD(soundRecording, false),
        FIELD(noFullWindowDrag, false),
        FIELD(noMenuAnimations, false),
        FIELD(noTheming, false),
        FIELD(remoteFxCaptureNonCac, false),
        FIELD(remoteFxCodecIdentifier, 0),
        FIELD(nsCodecIdentifier, 0),
        FIELD(jpegCodecQuality, 0),
        FIELD(cacheV3CodecIdentifier, 0),
    };
    for (const void* pointer : {(const void*)s->serverRandomBytes, (const void*)s->serverCertificateBytes,
                                (const void*)s->clientRandomBytes, (const void*)s->redirectPasswordCookie,
                                (const void*)s->serverCertificateInfo, (const void*)s->preconnectionPduBlob,
                                (const void*)s->pcapPlaybackFile, (const void*)s->tsgUsername,
                                (const void*)s->tsgPassword, (const void*)s->tsgDomain})
        EXPECT_EQ(pointer, nullptr);
    for (const Default& row : table)
        EXPECT_EQ(row.value, row.expected) << row.name;

    EXPECT_EQ(s->owner, owner);
    for (const char* text :
         {s->serverHost, s->username, s->password, s->domain, s->passwordDigest, s->alternateShell,
          s->shellWorkingDirectory, s->clientAddressText, s->tsgHost, s->pcapRecordFile})
        EXPECT_EQ(text, nullptr);
    EXPECT_STREQ(s->clientDirectory, "C:\\Windows\\System32\\mstscax.dll");

    const uint32_t cells[] = {600, 600, 2048, 4096, 2048};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s->bitmapCacheCells[i].entries, cells[i]) << i;
        EXPECT_FALSE(s->bitmapCacheCells[i].persistent) << i;
    }
    const uint16_t glyphs[10][2] = {{254, 4},  {254, 4},  {254, 8},   {254, 8},   {254, 16},
                                    {254, 32}, {254, 64}, {254, 128}, {254, 256}, {64, 256}};
    for (uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(s->glyphCacheDefinitions[i].entries, glyphs[i][0]) << i;
        EXPECT_EQ(s->glyphCacheDefinitions[i].maximumCellSize, glyphs[i][1]) << i;
    }
    EXPECT_EQ(s->fragmentCacheDefinition->entries, 256);
    EXPECT_EQ(s->fragmentCacheDefinition->maximumCellSize, 256);
    const uint8_t zero[512] = {};
    static_assert(sizeof(rdpTimeZoneInfo) <= sizeof zero);
    EXPECT_EQ(std::memcmp(s->reservedBuffer, zero, 128), 0);
    EXPECT_EQ(std::memcmp(s->clientReconnectCookie, zero, sizeof(rdpReconnectCookie)), 0);
    EXPECT_EQ(std::memcmp(s->serverReconnectCookie, zero, sizeof(rdpReconnectCookie)), 0);
    EXPECT_EQ(std::memcmp(s->timeZoneInfo, zero, sizeof(rdpTimeZoneInfo)), 0);
    EXPECT_EQ(std::memcmp(s->serverCapabilitySeen, zero, 32), 0);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(std::memcmp(&s->staticChannels[i], zero, sizeof(rdpChannelEntry)), 0) << i;
        EXPECT_EQ(std::memcmp(&s->monitors[i], zero, sizeof(rdpMonitorEntry)), 0) << i;
    }
    EXPECT_EQ(std::memcmp(s->clientProductIdentifier, zero, 32), 0);

    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(std::string(s->clientComputerName), std::string(host).substr(0, 31));
    ASSERT_NE(s->netbiosComputerName, nullptr);
    EXPECT_EQ(std::string(s->netbiosComputerName), std::string(host).substr(0, std::string(host).find('.')));
    rdp_settings_free(s);
}

TEST(RdpSettings, OrderSupportPattern)
{
    rdpClientSettings* s = rdp_settings_new(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isServer);
    std::string pattern;
    for (uint32_t i = 0; i < 32; ++i)
        pattern += char('0' + s->drawingOrderSupport[i]);
    //                  0    5    10   15   20   25   30
    EXPECT_EQ(pattern, "11111001111100011111111011110000");
    rdp_settings_free(s);
}

// In a child with its own UTS namespace, so the machine's name is left alone.
TEST(RdpSettings, LongHostNameIsCutTo31Characters)
{
    const std::string longName(60, 'h');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(longName.c_str(), longName.size()) != 0) _exit(2);
        rdpClientSettings* s = rdp_settings_new(nullptr);
        const bool cut = s && std::strlen(s->clientComputerName) == 31 && s->clientComputerName[31] == 0 &&
                         std::string(s->clientComputerName) == longName.substr(0, 31) &&
                         std::string(s->netbiosComputerName) == longName;
        rdp_settings_free(s);
        _exit(cut ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    HALVANE_REQUIRE(WEXITSTATUS(status) != 2, "no UTS namespace can be made here");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(RdpSettings, FreeingSparseAndFilledRecordsIsClean)
{
    rdp_settings_free(nullptr);
    rdpClientSettings* s = rdp_settings_new(nullptr);
    ASSERT_NE(s, nullptr);
    // Arrays that a part may have dropped already, and texts that parts fill.
    std::free(s->staticChannels);
    s->staticChannels = nullptr;
    std::free(s->glyphCacheDefinitions);
    s->glyphCacheDefinitions = nullptr;
    s->serverHost = strdup("host");
    s->password = strdup("secret");
    s->serverRandomBytes = static_cast<uint8_t*>(std::malloc(32));
    s->serverCertificateInfo = certificate_create();
    s->serverCertificateInfo->modulus = static_cast<uint8_t*>(std::malloc(64));
    rdp_settings_free(s); // the sanitizer reports any leak or double free
}

} // namespace
