/*
 * Checks one message, prepares the state it needs and dispatches on its type: quantisation tables
 * are replaced directly, while full and partial updates run under the layer's lock. decode first
 * selects the pixel format and fits the tile records to the framebuffer, since both kinds of
 * update rely on them. The two share the helpers at the end: restoreCacheEntry and transformBlocks
 * fill the current block, writePixels paints it, and recordAt finds a tile's record.
 */
#include "Engine/MVS/HVDecoderMVS.h"

#include "Engine/MVS/HVMVSLogTag.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVDecoderMVS::kClassName = "HVDecoderMVS";

namespace {

// Far edges beyond this cannot be told apart in the 16-bit block positions of the copies.
constexpr int64_t kHVDecoderMVSMaximumEdge = 32767;

// Holds the layer's lock for a whole update.
class HVDecoderMVSLayerLock {
public:
    explicit HVDecoderMVSLayerLock(MHVPFrameBufferLayer* layer) : layer_(layer) { layer_->lock(); }
    // Runs on each way out of the scope, so an update that fails halfway still unlocks the layer.
    ~HVDecoderMVSLayerLock() { layer_->unlock(); }
    HVDecoderMVSLayerLock(const HVDecoderMVSLayerLock&) = delete;
    HVDecoderMVSLayerLock& operator=(const HVDecoderMVSLayerLock&) = delete;

private:
    MHVPFrameBufferLayer* layer_;
};

} // namespace

HVDecoderMVS::HVDecoderMVS()
{
    if (HVMVSTablesBuild(&tables_) < 0) YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "fail");
    YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "initialized.");
}

HVDecoderMVS::~HVDecoderMVS()
{
    YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "destructor.");
}

void* HVDecoderMVS::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

const HVMVSTileRecord* HVDecoderMVS::tileRecord(int64_t index) const
{
    if (index < 0 || index >= static_cast<int64_t>(tiles_.size())) return nullptr;
    // The pointer holds until the framebuffer changes size, when setupTileCache refills the
    // vector.
    return &tiles_[static_cast<size_t>(index)];
}

YResult HVDecoderMVS::decode(const uint8_t* message, int64_t length, YObject* layer, int64_t x, int64_t y,
                             int64_t width, int64_t height)
{
    layer_ = layer;
    layerInterface_ = YCastPtr<MHVPFrameBufferLayer>(layer);
    framebuffer_ = layerInterface_ ? layerInterface_->framebuffer() : nullptr;
    if (!framebuffer_) return kYResultInvalidArguments;
    if (!message || length <= 0) return kYResultFBInvalidMessageFormat;
    const uint8_t type = message[0];
    if (YResult result = block_.selectFormat(framebuffer_->pixelFormat()); result < 0) return result;
    setupTileCache();
    // A negative origin drops the message whatever its type, tables included, and still counts as
    // success.
    if (x < 0 || y < 0) {
        YConsolePrint("neg xy %d!", type);
        return kYResultOK;
    }
    if (x + width > kHVDecoderMVSMaximumEdge || y + height > kHVDecoderMVSMaximumEdge)
        return kYResultFBInvalidMessageFormat;
    // The tile counts round up: 37 by 29 pixels give 5 columns and 4 rows.
    const Walk walk{x, y, width, height, (recordedWidth_ + 7) / 8, (recordedHeight_ + 7) / 8};
    switch (type) {
    case 2:
        YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "quantization update.");
        // Runs without the layer's lock, since it touches the tables and no pixels.
        return quantizationUpdate(message, length);
    case 1: {
        HVDecoderMVSLayerLock lock(layerInterface_);
        return PartialUpdate(message, length, walk);
    }
    case 0: {
        HVDecoderMVSLayerLock lock(layerInterface_);
        return fullUpdate(message, length, walk);
    }
    default:
        YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "error: unknown update type.");
        return kYResultFBInvalidMessageFormat;
    }
}

void HVDecoderMVS::setupTileCache()
{
    YIntSize size = framebuffer_->size();
    // The recorded size starts at -1, so the first call builds the records. A new size discards
    // them all, while the coefficient cache and the tables stay.
    if (size.width == recordedWidth_ && size.height == recordedHeight_) return;
    YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "setting up tile cache %dx%d.", int(size.width),
         int(size.height));
    recordedWidth_ = size.width;
    recordedHeight_ = size.height;
    int64_t count = ((size.width + 7) / 8) * ((size.height + 7) / 8);
    tiles_.assign(static_cast<size_t>(count), HVMVSTileRecord{});
    const HVMVSTileRecord* first = tiles_.data();
    YLog(kHVDecoderMVSTag, this, kYLogLevelInfo, "tile cache: %p - %p (%d x %d = 0x%x).",
         static_cast<const void*>(first), static_cast<const void*>(first + count),
         int(sizeof(HVMVSTileRecord)), int(count), unsigned(count * sizeof(HVMVSTileRecord)));
}

YResult HVDecoderMVS::quantizationUpdate(const uint8_t* message, int64_t length)
{
    // One type byte and two tables of 64 bytes, which start at offsets 1 and 65.
    if (length != 129) {
        YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "error: quantization update size mismatch: %d != 129.",
             int(length));
        return kYResultFBInvalidMessageFormat;
    }
    HVMVSTablesSetQuantization(&tables_, message + 1, message + 65);
    return kYResultOK;
}

YResult HVDecoderMVS::restoreCacheEntry(int64_t index)
{
    if (!cache_.holds(index)) {
        YLog(kHVDecoderMVSTag, this, kYLogLevelDebug, "error: bad cacheIndex = %d, cacheEntries = %d.",
             int(index), int(cache_.entryCount()));
        // With strictness off, a bad index leaves both the block and the last index as they were.
        return strictCacheIndex_ ? kYResultFBInvalidMessageFormat : kYResultOK;
    }
    block_.clearCoefficients();
    const HVMVSCacheEntry& entry = cache_.entry(index);
    const uint8_t* scan = tables_.scanOrder;
    int16_t* luma = block_.coefficients(0);
    int16_t* cb = block_.coefficients(1);
    int16_t* cr = block_.coefficients(2);
    // The entry holds 64 luma, 20 cb and 15 cr values in zigzag order, the counts refineBlock
    // stores; coefficients beyond them stay zero from the clearing above.
    for (int32_t k = 0; k < 64; ++k)
        luma[scan[k]] = entry.luma[k];
    for (int32_t k = 0; k < 20; ++k)
        cb[scan[k]] = entry.cb[k];
    for (int32_t k = 0; k < 15; ++k)
        cr[scan[k]] = entry.cr[k];
    transformBlocks();
    // Moves the base for references to the next entry: after index 41 they take 42.
    cache_.setLastIndex(static_cast<int32_t>(index));
    return kYResultOK;
}

void HVDecoderMVS::transformBlocks()
{
    block_.transform(tables_);
}

void HVDecoderMVS::writePixels(int64_t x, int64_t y, int64_t width, int64_t height)
{
    block_.write(framebuffer_.get(), x, y, width, height);
}

HVMVSTileRecord* HVDecoderMVS::recordAt(const Walk& walk, int64_t bx, int64_t by, int64_t* index)
{
    // Rounds down to whole tiles: x 12 with bx 8 gives column 2. Negative origins do not get here,
    // since decode turns them away.
    int64_t column = walk.x / 8 + bx / 8, row = walk.y / 8 + by / 8;
    *index = column + row * walk.tilesPerRow;
    // Without the column test, a tile past the right edge would alias one in the next row.
    if (column >= walk.tilesPerRow || row >= walk.tileRows) return &outsideTile_;
    return &tiles_[static_cast<size_t>(*index)];
}
