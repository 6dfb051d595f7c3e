// The graphics pipeline's surface commands: bitmap data decoded by the codec each command names,
// straight into the surface's memory, every changed rectangle added to its invalid region.

#include "RDP/channels/RDPGFXClientContext.h"

#include "RDP/channels/RDPGFXSurface.h"
#include "RDP/codec/AlphaCodec.h"
#include "RDP/codec/ClearCodec.h"
#include "RDP/codec/H264.h"
#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"
#include "RDP/codec/Progressive.h"
#include "RDP/codec/Region16.h"
#include "RDP/codec/Rfx.h"
#include "RDP/core/RdpCodecs.h"

#include "RizuDuvadudova/YLog.h"

#include <algorithm>

namespace {

// SurfaceCommand finds the target surface, picks a decoder by codec id and hands back its status,
// 0 on success. Uncompressed, clear, planar and alpha data fill the command's own rectangle in one
// call, which is then invalidated whole. RemoteFX and progressive data yield 64 x 64 tiles and a
// list of rectangles; the rectangles become one region, and copyTile draws a tile only where it
// meets that region. AVC420 decodes against the full surface and invalidates the rectangles sent
// with its stream. In each of these paths the surface's invalid region is updated before
// surfaceChanged is called.
constexpr const char* kRDPGFXClientContextCodecsTag = "HRDP.GFX";
constexpr uint32_t kRDPGFXClientContextCodecsTile = 64;
// One tile row is 64 pixels of 4 bytes, so 256 bytes with no padding between rows.
constexpr uint32_t kRDPGFXClientContextCodecsTileStride = 64 * 4;

enum : uint32_t {
    kRDPGFXCodecCaVideo = 0x0003,
    kRDPGFXCodecClear = 0x0008,
    kRDPGFXCodecProgressive = 0x0009,
    kRDPGFXCodecPlanar = 0x000A,
    kRDPGFXCodecAlpha = 0x000C,
    kRDPGFXCodecProgressiveV2 = 0x000D,
};

// The uncompressed, clear, planar, alpha and RemoteFX paths call this before decoding. The first
// four then pass on a raw pointer into the surface, which carries no size, so the rectangle has to
// be proved inside the surface here.
bool rdpgfxClientContextCodecsFits(const RDPGFXSurface* s, const RDPGFXSurfaceCommand& c)
{
    return s->contains(c.left, c.top, c.right, c.bottom);
}

// Must succeed before a decoder pointer in the surface's codecs, such as codecs.planar, is used;
// the decoder is prepared for the surface's full size, not the command's rectangle.
bool rdpgfxClientContextCodecsPrepare(RDPGFXSurface* s, uint32_t flag)
{
    return hrdp_client_codecs_prepare(&s->codecs, flag, s->width, s->height);
}

// The rectangles moved by (dx, dy) and cut to the surface, as one region.
void rdpgfxClientContextCodecsUpdateRegion(REGION16* region, const RFX_RECT* rects, uint32_t count, uint32_t dx,
                                           uint32_t dy, const RDPGFXSurface* s)
{
    const RECTANGLE_16 whole{0, 0, uint16_t(s->width), uint16_t(s->height)};
    for (uint32_t i = 0; i < count; ++i) {
        // The sums are made in 32 bits and clamped to the surface before the cast to uint16_t; a
        // sum past 65535 cast directly would wrap to a small coordinate inside the surface.
        const uint32_t left = rects[i].x + dx, top = rects[i].y + dy;
        // On a 96 x 80 surface, the rectangle {10, 4, 30, 16} moved by (80, 70) spans 90 to 120
        // and 74 to 90, and is cut to 90 to 96 and 74 to 80, which leaves 6 x 6 pixels.
        const RECTANGLE_16 r{uint16_t(std::min(left, s->width)), uint16_t(std::min(top, s->height)),
                             uint16_t(std::min(left + rects[i].width, s->width)),
                             uint16_t(std::min(top + rects[i].height, s->height))};
        // A rectangle wholly past the right edge has both sides clamped to the width, so it is
        // empty and adds nothing. The union holds overlapping rectangles once, which keeps
        // copyTile from copying the same pixels twice.
        RECTANGLE_16 cut;
        if (rectangles_intersection(&r, &whole, &cut) && !rectangle_is_empty(&cut))
            region16_union_rect(region, region, &cut);
    }
}

} // namespace

// Both progressive ids fall through to the default and get nullptr, just like an unknown id, so a
// caller has to test the result before using it as a string.
const char* RDPGFXClientContext::codecName(uint32_t codecId)
{
    switch (codecId) {
    case kRDPGFXCodecUncompressed: return "uncompressed";
    case kRDPGFXCodecCaVideo: return "cavideo";
    case kRDPGFXCodecClear: return "clear";
    case kRDPGFXCodecPlanar: return "planar";
    case kRDPGFXCodecAVC420: return "avc420";
    case kRDPGFXCodecAlpha: return "alpha";
    case kRDPGFXCodecAVC444: return "avc444";
    case kRDPGFXCodecAVC444v2: return "avc444v2";
    default: return nullptr;
    }
}

uint32_t RDPGFXClientContext::SurfaceCommand(const RDPGFXSurfaceCommand& command)
{
    // Recorded before the surface lookup and the dispatch, so it names this command's codec even
    // when the command fails or is ignored.
    lastCodec_ = command.codecId;
    RDPGFXSurface* target = surface(uint16_t(command.surfaceId));
    if (!target) return kRDPGFXInternalError;
    switch (command.codecId) {
    case kRDPGFXCodecUncompressed: return decodeUncompressed(command, target);
    case kRDPGFXCodecCaVideo: return decodeRemoteFX(command, target);
    case kRDPGFXCodecClear: return decodeClear(command, target);
    case kRDPGFXCodecProgressive: return decodeProgressive(command, target);
    case kRDPGFXCodecPlanar: return decodePlanar(command, target);
    case kRDPGFXCodecAVC420: return decodeAVC420(command, target);
    case kRDPGFXCodecAlpha: return decodeAlpha(command, target);
    case kRDPGFXCodecAVC444:
    case kRDPGFXCodecAVC444v2: return decodeAVC444(command, target);
    // A recognised id without a decoder is logged and answered with 0, as an unknown one is below:
    // the surface keeps its contents and the caller sees no failure.
    case kRDPGFXCodecProgressiveV2:
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "SurfaceCommand %08X not implemented",
             unsigned(command.codecId));
        return 0;
    default:
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "Invalid SurfaceCommand %08X",
             unsigned(command.codecId));
        return 0;
    }
}

uint32_t RDPGFXClientContext::decodeUncompressed(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    // The rectangle bounds the writes and the length bounds the reads, so both tests are needed.
    // The product is taken in 64 bits because 65536 x 65536 x 4 would wrap to 0 in 32 bits and let
    // a short buffer through.
    if (!rdpgfxClientContextCodecsFits(target, command) ||
        uint64_t(command.length) < uint64_t(command.width) * command.height * 4)
        return kRDPGFXDataTooShort;
    // Source rows are packed at width * 4 bytes, while destination rows step by the surface's
    // scanline.
    hrdp_image_copy(target->pixels.data(), target->format, int32_t(target->scanline), int32_t(command.left),
                    int32_t(command.top), int32_t(command.width), int32_t(command.height), command.data,
                    HRDP_PIXEL_FORMAT_XRGB32, int32_t(command.width * 4), 0, 0, nullptr);
    target->invalidate(command.left, command.top, command.right, command.bottom);
    surfaceChanged(true, false);
    return 0;
}

uint32_t RDPGFXClientContext::decodeClear(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    if (!rdpgfxClientContextCodecsFits(target, command)) return kRDPGFXDataTooShort;
    // This decoder belongs to the context and serves all its surfaces, unlike the planar,
    // RemoteFX, progressive and H.264 ones, which are taken from the target's own codecs.
    if (!clear_) return kRDPGFXInternalError;
    uint8_t* pixels = target->pixels.data();
    const int rc = clear_decompress(clear_, const_cast<uint8_t*>(command.data), command.length, &pixels,
                                    target->format, int(target->scanline), int(command.left), int(command.top),
                                    int(command.width), int(command.height));
    if (rc < 0) {
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "clear_decompress failure: %d", rc);
        return kRDPGFXInternalError;
    }
    target->invalidate(command.left, command.top, command.right, command.bottom);
    surfaceChanged(true, false);
    return 0;
}

uint32_t RDPGFXClientContext::decodePlanar(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    if (!rdpgfxClientContextCodecsFits(target, command)) return kRDPGFXDataTooShort;
    // Comes after the bounds test, so a refused command leaves the surface's codecs as they were.
    if (!rdpgfxClientContextCodecsPrepare(target, kRdpCodecPlanar)) return kRDPGFXInternalError;
    uint8_t* pixels = target->pixels.data();
    const int rc = planar_decompress(target->codecs.planar, command.data, command.length, &pixels, target->format,
                                     int32_t(target->scanline), int32_t(command.left), int32_t(command.top),
                                     int32_t(command.width), int32_t(command.height), false);
    if (rc < 0) {
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "planar_decompress failure: %d", rc);
        return kRDPGFXInternalError;
    }
    target->invalidate(command.left, command.top, command.right, command.bottom);
    surfaceChanged(true, false);
    return 0;
}

// The payload comes through command.avc420, not command.data, and a null one is an internal error.
// The region rectangles are already in surface coordinates: they are not moved by the command's
// left and top as the RemoteFX ones are.
uint32_t RDPGFXClientContext::decodeAVC420(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    if (!rdpgfxClientContextCodecsPrepare(target, kRdpCodecAVC420)) return kRDPGFXInternalError;
    const RDPGFXH264Bitstream* stream = command.avc420;
    if (!stream) return kRDPGFXInternalError;
    std::vector<RECTANGLE_16> rects;
    rects.reserve(stream->meta.regionRects.size());
    for (const RDPGFXRect16& r : stream->meta.regionRects) rects.push_back({r.left, r.top, r.right, r.bottom});
    const int rc = avc420_decompress(target->codecs.h264, const_cast<uint8_t*>(stream->data), stream->length,
                                     target->pixels.data(), target->format, target->scanline, target->width,
                                     target->height, rects.data(), uint32_t(rects.size()));
    // A decoder failure is only logged; the function goes on to the rectangles and returns 0,
    // where planar and clear return an error.
    if (rc < 0)
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "avc420_decompress failure: %d, ignoring update.",
             rc);
    // Rectangles drawn before a failing one stay drawn: each that lies within the surface is shown.
    bool changed = false;
    // A rectangle that crosses the edge is skipped whole, not cut: {90, 0, 100, 10} on a surface
    // 96 wide is not invalidated.
    for (const RECTANGLE_16& r : rects)
        if (r.left < r.right && r.top < r.bottom && target->contains(r.left, r.top, r.right, r.bottom)) {
            target->invalidate(r.left, r.top, r.right, r.bottom);
            changed = true;
        }
    surfaceChanged(changed, false);
    return 0;
}

uint32_t RDPGFXClientContext::decodeAlpha(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    // Tested first, so a surface without an alpha plane accepts the command as a no-op, even when
    // the rectangle would not fit.
    if (!target->hasAlpha()) return 0;
    if (!rdpgfxClientContextCodecsFits(target, command)) return kRDPGFXDataTooShort;
    const int rc = alpha_decompress(const_cast<uint8_t*>(command.data), command.length, target->alpha.data(),
                                    command.left, command.top, command.width, command.height, target->scanline,
                                    target->format);
    // The early return skips invalidate and surfaceChanged, so a bad alpha bitmap causes no
    // repaint.
    if (rc < 0) {
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "alpha_decompress failure: %d, ignoring update.",
             rc);
        return 0;
    }
    target->invalidate(command.left, command.top, command.right, command.bottom);
    surfaceChanged(true, false);
    return 0;
}

// Draws the parts of one 64 x 64 tile, placed at (x, y) on the surface, that lie inside the
// region, and invalidates each. Returns true only if something was copied; a null tile or one
// starting past the surface gives false.
bool RDPGFXClientContext::copyTile(RDPGFXSurface* target, const uint8_t* tile, uint32_t x, uint32_t y,
                                   const REGION16* region)
{
    if (!tile || x >= target->width || y >= target->height) return false;
    const RECTANGLE_16 box{uint16_t(x), uint16_t(y),
                           uint16_t(std::min(x + kRDPGFXClientContextCodecsTile, target->width)),
                           uint16_t(std::min(y + kRDPGFXClientContextCodecsTile, target->height))};
    REGION16 cut;
    region16_init(&cut);
    region16_intersect_rect(&cut, region, &box);
    uint32_t count = 0;
    // The list lives in cut's own storage, so cut is released only after the loop.
    const RECTANGLE_16* rects = region16_rects(&cut, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const RECTANGLE_16& r = rects[i];
        // The source offset is the rectangle's position within the tile: with the tile at x = 5
        // and the rectangle at 15, reading starts at tile column 10. The rectangle was cut to the
        // tile's box, so the subtraction cannot go below 0.
        hrdp_image_copy(target->pixels.data(), target->format, int32_t(target->scanline), r.left, r.top,
                        r.right - r.left, r.bottom - r.top, tile, HRDP_PIXEL_FORMAT_XRGB32,
                        int32_t(kRDPGFXClientContextCodecsTileStride), int32_t(r.left - x), int32_t(r.top - y),
                        nullptr);
        target->invalidate(r.left, r.top, r.right, r.bottom);
    }
    region16_uninit(&cut);
    return count > 0;
}

uint32_t RDPGFXClientContext::decodeRemoteFX(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    if (!rdpgfxClientContextCodecsFits(target, command)) return kRDPGFXDataTooShort;
    if (!rdpgfxClientContextCodecsPrepare(target, kRdpCodecRemoteFX)) return kRDPGFXInternalError;
    RFX_CONTEXT* rfx = target->codecs.rfx;
    // Set before the message is processed, because copyTile reads the tile data in one fixed
    // layout of 4 bytes a pixel.
    rfx_context_set_pixel_format(rfx, RDP_PIXEL_FORMAT_B8G8R8A8);
    RFX_MESSAGE* message = rfx_process_message(rfx, command.data, command.length);
    if (!message) {
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "Failed to process RemoteFX message");
        return kRDPGFXInternalError;
    }
    REGION16 update;
    region16_init(&update);
    rdpgfxClientContextCodecsUpdateRegion(&update, message->rects, message->numRects, command.left, command.top,
                                          target);
    bool changed = false;
    for (uint16_t i = 0; i < message->numTiles; ++i) {
        const RFX_TILE* tile = message->tiles[i];
        // copyTile stands left of the || so that it runs for each tile; the other way round, the
        // first copied tile would stop all later ones from being drawn.
        if (tile) changed = copyTile(target, tile->data, command.left + tile->x, command.top + tile->y, &update) || changed;
    }
    region16_uninit(&update);
    // The tiles and rectangles are reached through the message, so it is freed only after the last
    // copy.
    rfx_message_free(rfx, message);
    surfaceChanged(changed, true);
    return 0;
}

uint32_t RDPGFXClientContext::decodeProgressive(const RDPGFXSurfaceCommand& command, RDPGFXSurface* target)
{
    if (!rdpgfxClientContextCodecsPrepare(target, kRdpCodecProgressive)) return kRDPGFXInternalError;
    PROGRESSIVE_CONTEXT* progressive = target->codecs.progressive;
    // The progressive decoder keeps its state by surface id, so the surface has to be registered
    // before data is decoded for that id.
    if (progressive_create_surface_context(progressive, target->surfaceId, target->width, target->height) < 0)
        return kRDPGFXInternalError;
    uint8_t* pixels = target->pixels.data();
    const int rc = progressive_decompress(progressive, const_cast<uint8_t*>(command.data), command.length, &pixels,
                                          HRDP_PIXEL_FORMAT_XRGB32, int(target->scanline), int(command.left),
                                          int(command.top), int(command.width), int(command.height),
                                          target->surfaceId);
    if (rc < 0) {
        YLog(kRDPGFXClientContextCodecsTag, nullptr, kYLogLevelDebug, "progressive_decompress failure: %d", rc);
        return kRDPGFXInternalError;
    }
    // The result is read by reference from the decoder's context, so nothing is freed here except
    // the local region.
    const PROGRESSIVE_BLOCK_REGION& decoded = progressive->region;
    REGION16 update;
    region16_init(&update);
    rdpgfxClientContextCodecsUpdateRegion(&update, decoded.rects, decoded.numRects, command.left, command.top,
                                          target);
    bool changed = false;
    for (uint16_t i = 0; i < decoded.numTiles && decoded.tiles; ++i) {
        const RFX_PROGRESSIVE_TILE* tile = decoded.tiles[i];
        if (tile)
            changed = copyTile(target, tile->data, command.left + tile->x, command.top + tile->y, &update) || changed;
    }
    region16_uninit(&update);
    surfaceChanged(changed, true);
    return 0;
}
