#pragma once
// The one record of every setting and every negotiated value of an RDP connection. The core makes
// it with its defaults; the session fills it from the entry before connecting; the protocol layers
// read it to build their PDUs and write back what the server announced. Texts are NUL-terminated
// UTF-8 and arrays separate allocations, all owned by the record (C allocator).

#include "RDP/update/RdpCertificate.h"

#include <cstdint>

class rdpInstance;

struct rdpChannelEntry {
    char name[8];
    uint32_t options;
    uint32_t channelId;
    bool joined;
};

// One monitor of the local desktop: its origin and size in desktop pixels.
struct rdpMonitorEntry {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint32_t isPrimary;
};

// cbLen, version, logon id and 16 bytes of verifier or random bits: the 28 bytes on the wire.
struct rdpReconnectCookie {
    uint32_t cbLen;
    uint32_t version;
    uint32_t logonId;
    uint8_t securityVerifier[16];
};

struct rdpSystemTime {
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

struct rdpTimeZoneInfo {
    uint32_t bias;
    char standardName[64];
    rdpSystemTime standardDate;
    uint32_t standardBias;
    char daylightName[64];
    rdpSystemTime daylightDate;
    uint32_t daylightBias;
};

struct rdpBitmapCacheCell {
    uint32_t entries;
    bool persistent;
};

struct rdpGlyphCacheDefinition {
    uint16_t entries;
    uint16_t maximumCellSize;
};

inline constexpr uint32_t kRdpStaticChannelCapacity = 32;
inline constexpr uint32_t kRdpMonitorCapacity = 32;
inline constexpr uint32_t kRdpOrderSupportSize = 32;
inline constexpr uint32_t kRdpCapabilitySeenSize = 32;
inline constexpr uint32_t kRdpBitmapCacheCellCount = 5;
inline constexpr uint32_t kRdpGlyphCacheCount = 10;
inline constexpr uint32_t kRdpClientNameSize = 32;
inline constexpr uint32_t kRdpReservedBufferSize = 128;
inline constexpr uint32_t kRdpKeyboardLayoutJapanese = 0xE0010411;

struct rdpClientSettings {
    rdpInstance* owner;
    bool isServer;
    uint32_t shareIdentifier;
    uint32_t lastPduSource;
    uint32_t port;
    char* serverHost;
    char* username;
    char* password;
    char* domain;
    char* passwordDigest;
    uint32_t rdpRevision;
    uint32_t desktopWidth;
    uint32_t desktopHeight;
    uint32_t colorDepth;
    // A depth the server's Bitmap set asked for that has no pixel format (-1 when none was).
    int32_t refusedColorDepth;
    uint32_t connectionKind;
    uint32_t clientBuildNumber;
    char* clientComputerName;         // 32 bytes
    uint8_t* clientProductIdentifier; // 32 bytes
    bool autoDetectNetwork;
    bool graphicsPipeline;
    bool heartbeatWanted;
    uint32_t desktopPhysicalWidth;
    uint32_t desktopPhysicalHeight;
    uint32_t desktopOrientation;
    uint32_t desktopScalePercent;
    uint32_t deviceScalePercent;
    bool useStandardSecurity;
    uint32_t encryptionMethod;
    uint32_t serverEncryptionLevel;
    uint8_t* serverRandomBytes;
    uint32_t serverRandomSize;
    uint8_t* serverCertificateBytes;
    uint32_t serverCertificateSize;
    uint8_t* clientRandomBytes;
    uint32_t clientRandomSize;
    uint32_t staticChannelCount;
    uint32_t staticChannelCapacity;
    rdpChannelEntry* staticChannels;
    uint32_t redirectionSessionId;
    bool consoleSession;
    int32_t monitorsInUse;
    uint32_t monitorCapacity;
    rdpMonitorEntry* monitors;
    bool monitorSpan;
    bool multiMonitor;
    bool multiMonitorForce;
    bool monitorAttributes;
    uint32_t multitransportRequestFlags;
    bool multitransportWanted;
    char* alternateShell;
    char* shellWorkingDirectory;
    bool autoLogon;
    bool compression;
    bool soundOnServer;
    bool soundPlayback;
    bool soundRecording;
    bool clientAddressIsV6;
    char* clientAddressText;
    char* clientDirectory;
    bool autoReconnect;
    uint32_t autoReconnectMaxAttempts;
    rdpReconnectCookie* clientReconnectCookie;
    rdpReconnectCookie* serverReconnectCookie;
    rdpTimeZoneInfo* timeZoneInfo;
    uint32_t experienceFlags;
    bool enableFontSmoothing;
    bool noWallpaper;
    bool noFullWindowDrag;
    bool noMenuAnimations;
    bool noTheming;
    bool enableDesktopComposition;
    bool allowTlsSecurity;
    bool allowNlaSecurity;
    bool allowRdpSecurity;
    bool allowNlaExtended;
    bool nlaEnabled;
    uint32_t offeredProtocols;
    uint32_t chosenProtocol;
    uint32_t negotiationResponseFlags;
    bool negotiateSecurity;
    bool restrictedAdminRequest;
    bool cookieShortForm;
    uint32_t routingCookieLimit;
    uint32_t preconnectionPduId;
    char* preconnectionPduBlob;
    bool sendPreconnection;
    uint8_t* redirectPasswordCookie;
    uint32_t redirectPasswordCookieSize;
    bool ignoreCert;
    rdpServerCertificate* serverCertificateInfo; // the server's public key for the security exchange
    bool gdiInSoftware;
    bool authenticateOnly;
    char* netbiosComputerName;
    bool pcapRecord;
    bool pcapPlayback;
    char* pcapRecordFile;
    char* pcapPlaybackFile;
    uint32_t tsgPort;
    char* tsgHost;
    char* tsgUsername;
    char* tsgPassword;
    char* tsgDomain;
    bool tsgEnabled;
    bool tsgBypassLocal;
    bool tsgRpcTransport;
    bool tsgRdgTransport;
    uint32_t tsgUsageSetting;
    bool remoteAppMode;
    // The RemoteApp program (a path, or "||" and a published name), its folder and arguments.
    char* remoteApplicationProgram;
    char* remoteApplicationWorkDir;
    char* remoteApplicationCmdLine;
    uint32_t iconCacheCount;
    uint32_t iconCacheEntries;
    bool railLanguageBar;
    bool railHighDefinition;
    uint8_t* serverCapabilitySeen; // 32 bytes, indexed by capability type
    uint32_t osMajorKind;
    uint32_t osMinorKind;
    bool refreshRectOn;
    bool suppressOutputOn;
    bool fastPathOutputOn;
    bool saltedMac;
    bool serverSaltedMac; // the server's General set asked for the salted MAC
    bool allowResize;
    uint8_t* drawingOrderSupport; // 32 bytes, one per order index
    bool cacheBitmapV3;
    bool bitmapCacheOn;
    uint32_t bitmapCacheVersionSetting;
    bool bitmapCacheHostRev2;
    uint32_t bitmapCacheCellCount;
    rdpBitmapCacheCell* bitmapCacheCells;
    bool colorPointer;
    uint32_t pointerCacheEntries;
    uint32_t keyboardLayoutId;
    uint32_t keyboardKind;
    uint32_t keyboardSubKind;
    uint32_t keyboardFunctionKeyCount;
    bool unicodeKeyEvents;
    bool fastPathInputOn;
    bool horizontalWheel;
    uint32_t glyphCacheLevel;
    rdpGlyphCacheDefinition* glyphCacheDefinitions;
    rdpGlyphCacheDefinition* fragmentCacheDefinition;
    bool offscreenCache;
    uint32_t offscreenCacheKilobytes;
    uint32_t offscreenCacheSlots;
    uint32_t channelChunkSize;
    bool soundBeeps;
    uint32_t multifragmentMaxSize;
    bool largePointer;
    bool surfaceCommandsSeen;
    bool frameMarkerSupport;
    bool remoteFxCaptureNonCac;
    bool remoteFxCodecOn;
    uint32_t remoteFxCodecIdentifier;
    uint32_t remoteFxMode;
    bool nsCodecOn;
    uint32_t nsCodecIdentifier;
    uint32_t unackedFrameLimit;
    bool jpegCodecOn;
    uint32_t jpegCodecQuality;
    uint32_t cacheV3CodecIdentifier;
    bool drawNineGrid;
    uint32_t nineGridCacheSize;
    uint32_t nineGridCacheEntries;
    bool drawGdiPlus;
    bool gdiPlusCache;
    uint32_t reservedCount;
    uint8_t* reservedBuffer; // 128 bytes
};

// A record with every default; a null owner makes a record of the server side. Null when memory
// runs out (nothing is left allocated then).
rdpClientSettings* rdp_settings_new(rdpInstance* owner);
// Frees the record and everything it owns; null does nothing.
void rdp_settings_free(rdpClientSettings* settings);
