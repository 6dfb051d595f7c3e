#pragma once
// Carries out the graphics pipeline's commands on the plugin's surfaces and cache slots: creates
// and deletes surfaces, fills, copies between and within surfaces, to and from cache entries, and
// decodes uncompressed bitmap data, adding every changed rectangle to the surface's invalid
// region. Surface pixels are XRGB32 (bytes B, G, R, unused), or XBGR32 when the session's colours
// swap red and blue. Log tag "HRDP.GFX".
//
// Every rectangle and point must lie within its surface or cache entry, and uncompressed data must
// hold width x height x 4 bytes: other commands are refused with 13, changing nothing. A missing
// surface or cache entry gives 1359. Cache entries together stay within 100 MB (16 MB for a small
// cache); an entry beyond that is refused (13) without allocating.

#include "RDP/channels/MRDPGFXClientContext.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPGFXPlugin;
class RDPGFXSurface;

class RDPGFXClientContext : public YObject, public MRDPGFXClientContext {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kCacheBytes = 100ull * 1024 * 1024;
    static constexpr uint64_t kSmallCacheBytes = 16ull * 1024 * 1024;

    // The plugin outlives the context; swapRedBlue picks XBGR32 surfaces.
    RDPGFXClientContext(RDPGFXPlugin* plugin, bool swapRedBlue);
    ~RDPGFXClientContext() override;
    void* cast(YClassName name) const override;

    uint32_t ResetGraphics(const RDPGFXResetGraphics& pdu) override;
    uint32_t StartFrame(const RDPGFXStartFrame& pdu) override;
    uint32_t EndFrame(const RDPGFXEndFrame& pdu) override;
    uint32_t SurfaceCommand(const RDPGFXSurfaceCommand& command) override;
    uint32_t DeleteEncodingContext(const RDPGFXDeleteEncodingContext& pdu) override;
    uint32_t CreateSurface(const RDPGFXCreateSurface& pdu) override;
    uint32_t DeleteSurface(const RDPGFXDeleteSurface& pdu) override;
    uint32_t SolidFill(const RDPGFXSolidFill& pdu) override;
    uint32_t SurfaceToSurface(const RDPGFXSurfaceToSurface& pdu) override;
    uint32_t SurfaceToCache(const RDPGFXSurfaceToCache& pdu) override;
    uint32_t CacheToSurface(const RDPGFXCacheToSurface& pdu) override;
    uint32_t CacheImportReply(const RDPGFXCacheImportReply& pdu) override;
    uint32_t EvictCacheEntry(const RDPGFXEvictCacheEntry& pdu) override;
    uint32_t MapSurfaceToOutput(const RDPGFXMapSurfaceToOutput& pdu) override;
    uint32_t MapSurfaceToWindow(const RDPGFXMapSurfaceToWindow& pdu) override;

    RDPGFXSurface* surface(uint16_t surfaceId) const;
    uint32_t surfaceFormat() const { return format_; }
    bool inFrame() const { return inFrame_; }
    bool graphicsReset() const { return graphicsReset_; }
    uint64_t cacheBytes() const { return cacheBytes_; }

private:
    uint32_t decodeUncompressed(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);

    RDPGFXPlugin* plugin_;
    uint32_t format_;
    bool inFrame_ = false;
    bool graphicsReset_ = false;
    uint64_t cacheBytes_ = 0;
};
