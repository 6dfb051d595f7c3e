#pragma once
// Carries out the graphics pipeline's commands on the plugin's surfaces and cache slots: creates
// and deletes surfaces, fills, copies between and within surfaces, to and from cache entries,
// decodes bitmap data with the codec each command names, adding every changed rectangle to the
// surface's invalid region, and shows what changed: a surface mapped to the output is copied into
// the software GDI's screen, one mapped to a RemoteApp window into that window's framebuffer,
// each time between the update's BeginPaint and EndPaint handlers with the copied box recorded in
// the GDI's invalid area. Inside a frame (StartFrame to EndFrame) the changes of the whole frame
// are shown once at its end; nothing is shown before the first ResetGraphics. Surface pixels are
// XRGB32 (bytes B, G, R, unused), or XBGR32 when the session's colours swap red and blue. AVC444
// goes through the surface's video manager to the session's video layer. Log tag "HRDP.GFX".
//
// Every rectangle and point must lie within its surface or cache entry, and uncompressed data must
// hold width x height x 4 bytes: other commands are refused with 13, changing nothing. A box shown
// beyond the desktop is clipped to it. A missing surface or cache entry gives 1359. Cache entries
// together stay within 100 MB (16 MB for a small cache); an entry beyond that is refused (13)
// without allocating. Everything runs on the session thread.

#include "RDP/channels/MRDPGFXClientContext.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/update/RDPWindowList.h"

#include "Engine/ViewerScene/HVPLayer.h"
#include "RizuDuvadudova/YObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

class HVWindow;
class MHVPRenderer;
class RDPGFXPlugin;
class RDPGFXSurface;
class RDPWindowMapping;
struct _CLEAR_CONTEXT;
struct RECTANGLE_16;
struct REGION16;

class RDPGFXClientContext : public YObject, public MRDPGFXClientContext {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kCacheBytes = 100ull * 1024 * 1024;
    static constexpr uint64_t kSmallCacheBytes = 16ull * 1024 * 1024;
    static constexpr uint32_t kNoCodec = 0xFFFFFFFF;

    // Where surfaces are shown: the session's software GDI (its screen, paint handlers, desktop
    // size and codec set), the RemoteApp window list, and the renderer with the framebuffer layer
    // that the video layer replaces once AVC444 frames come. Any of them may be missing.
    struct Output {
        YSmartPtr<rdpGdi> gdi;
        YSmartPtr<RDPWindowList> windows;
        YSmartPtr<YObject> renderer; // offers MHVPRenderer
        YSmartPtr<HVPLayer> frameBufferLayer;
        YSmartPtr<HVPLayer> videoLayer; // offers MHVPVideoLayer
    };

    // The plugin outlives the context.
    RDPGFXClientContext(RDPGFXPlugin* plugin, Output output);
    // Without a place to show surfaces; swapRedBlue picks XBGR32 surfaces.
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

    // Whether an H.264 AVC444 command came (new RemoteApp windows then get a video layer).
    bool hasDecodedH264() const { return h264Handled_; }
    // Whether AVC444 frames replaced the framebuffer layer at the renderer.
    bool videoLayerShown() const { return videoLayerShown_; }
    // The codec id of the last surface command, kNoCodec before the first; any thread.
    uint32_t lastCodecId() const { return lastCodec_.load(); }
    // The statistics name of a codec id ("planar", "avc420" ...), null for ids without one.
    static const char* codecName(uint32_t codecId);

    RDPGFXSurface* surface(uint16_t surfaceId) const;
    uint32_t surfaceFormat() const { return format_; }
    bool inFrame() const { return inFrame_; }
    bool graphicsReset() const { return graphicsReset_; }
    uint64_t cacheBytes() const { return cacheBytes_; }

    // Shows every output-mapped surface's invalid area (nothing before the first ResetGraphics).
    void updateSurfaces();
    // Shows the surface's invalid area where it is mapped and empties it; a surface mapped to a
    // window that does not exist yet keeps its area.
    void updateSurfaceArea(RDPGFXSurface* surface);

private:
    // Codecs (RDPGFXClientContextCodecs.cpp).
    uint32_t decodeUncompressed(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodeRemoteFX(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodeClear(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodePlanar(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodeAVC420(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodeAlpha(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    uint32_t decodeProgressive(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    // Copies the 64 x 64 tile at (x, y) of the surface where it meets the region, from the same
    // position in the tile; adds what it copied to the invalid region. False when none met.
    bool copyTile(RDPGFXSurface* target, const uint8_t* tile, uint32_t x, uint32_t y, const REGION16* region);
    // Video (RDPGFXClientContextVideo.cpp).
    uint32_t decodeAVC444(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target);
    bool preferHardware() const;
    int32_t presentFrames(RDPGFXSurface* target);
    // Output (RDPGFXClientContextOutput.cpp).
    // After a command changed the surface: shown now outside a frame, at EndFrame inside one.
    // With nothing changed, commands that ask for it still close a paint cycle.
    void surfaceChanged(bool changed, bool paintWhenUnchanged);
    void beginPaint() const;
    void endPaint() const;
    void invalidateScreen(int64_t x, int64_t y, int64_t width, int64_t height) const;
    void mappedWindowCreated(RDPWindowMapping* mapping);
    HVWindow* windowOf(uint32_t windowId) const;
    void updateWindowArea(RDPGFXSurface* surface, HVWindow* window, const RECTANGLE_16& box);
    void updateScreenArea(RDPGFXSurface* surface, const RECTANGLE_16& box);

    RDPGFXPlugin* plugin_;
    Output output_;
    uint32_t format_;
    _CLEAR_CONTEXT* clear_ = nullptr;
    bool inFrame_ = false;
    bool graphicsReset_ = false;
    bool h264Handled_ = false;
    bool videoLayerShown_ = false;
    std::atomic<uint32_t> lastCodec_{kNoCodec};
    uint64_t cacheBytes_ = 0;
    // Cleared when the context goes, so that the window list's handler stops reaching it.
    std::shared_ptr<RDPGFXClientContext*> self_;
};
