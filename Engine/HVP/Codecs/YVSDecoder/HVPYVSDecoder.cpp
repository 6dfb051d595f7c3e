/*
 * Decodes a YVS stream of 8x8 tiles straight into the framebuffer's 32-bit pixels. putSample runs
 * decodeFrame, which on the first sample binds the pixel routines and builds the tile grid, then
 * reads a header and rectangles up to the end tag. A tile is filled, masked, copied from a
 * neighbour, skipped, or rebuilt from DCT coefficients kept in its record and in a ring of cache
 * entries, so later frames can refine or reuse them. Tiles must be decoded in stream order, since
 * runs, repeats and cache positions depend on earlier ones. A mark per tile tracks wholeness, and
 * a failed frame clears them all.
 */
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSTables.h"
#include "Engine/ViewerScene/HVPLayer.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const YClassName HVPYVSDecoder::kClassName = "HVPYVSDecoder";

namespace {

constexpr const char* kHVPYVSDecoderTag = "HVPYVSDecoder";
constexpr const char* kHVPYVSDecoderSource = "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder";
constexpr uint32_t kHVPYVSDecoderBlack = 0xFF000000u;
constexpr uint32_t kHVPYVSDecoderWhite = 0xFFFFFFFFu;

YObject* createHVPYVSDecoder()
{
    return new HVPYVSDecoder();
}

// Holds the layer's lock over one change the layer must not see half done.
class HVPYVSDecoderLayerLock {
public:
    explicit HVPYVSDecoderLayerLock(MHVPFrameBufferLayer* layer) : layer_(layer)
    {
        if (layer_) layer_->lock();
    }
    ~HVPYVSDecoderLayerLock()
    {
        if (layer_) layer_->unlock();
    }
    // A copy would unlock the layer a second time on destruction.
    HVPYVSDecoderLayerLock(const HVPYVSDecoderLayerLock&) = delete;
    HVPYVSDecoderLayerLock& operator=(const HVPYVSDecoderLayerLock&) = delete;

private:
    MHVPFrameBufferLayer* layer_;
};

// An RGBA32 colour word (the canvas's packing) of three bytes read from the stream.
YResult hvpYVSDecoderReadColor(YBitStreamReader* reader, uint8_t rgb[3])
{
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBytes(rgb, 3));
    return kYResultOK;
}

// The transform kernel reads a block's rows as vertical frequencies and writes rows of y; the
// YVS block position 8u + v holds horizontal frequency u, so the samples of a YVS block are the
// kernel's output read transposed.
void hvpYVSDecoderTranspose(int16_t* block)
{
#if defined(__SSE2__)
    // Interleaving by 16, 32 and 64 bits gathers one column per register: written as row and
    // column, a0 starts 00 10 01 11, b0 is 00 10 20 30 01 11 21 31, and r[0] ends as column 0 of
    // all eight rows. The loads and stores are the aligned forms, so block must lie on a 16-byte
    // boundary.
    __m128i r[8];
    for (int i = 0; i < 8; ++i)
        r[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 8 * i));
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
    for (int i = 0; i < 8; ++i)
        _mm_store_si128(reinterpret_cast<__m128i*>(block + 8 * i), r[i]);
#else
    // Visiting only the positions above the diagonal swaps a pair once; a full sweep would swap it
    // back.
    for (int y = 0; y < 8; ++y)
        for (int x = y + 1; x < 8; ++x)
            std::swap(block[8 * y + x], block[8 * x + y]);
#endif
}

// The 192 coefficients of a tile (384 bytes) between work block, records and cache entries: a
// fixed run of vector moves, where a library copy of this size starts a string instruction.
void hvpYVSDecoderCopyCoefficients(void* destination, const void* source)
{
#if defined(__SSE2__)
    // 24 moves of 16 bytes cover the 384. The unaligned forms put no demand on where a record or
    // cache entry starts.
    const __m128i* from = static_cast<const __m128i*>(source);
    __m128i* to = static_cast<__m128i*>(destination);
    for (int i = 0; i < 24; ++i)
        _mm_storeu_si128(to + i, _mm_loadu_si128(from + i));
#else
    std::memcpy(destination, source, 384);
#endif
}

void hvpYVSDecoderClearCoefficients(int16_t* coefficients)
{
#if defined(__SSE2__)
    __m128i* to = reinterpret_cast<__m128i*>(coefficients);
    for (int i = 0; i < 24; ++i)
        _mm_storeu_si128(to + i, _mm_setzero_si128());
#else
    std::memset(coefficients, 0, 384);
#endif
}

// Red lands in the lowest byte and alpha is opaque: the bytes 12 34 56 (hex) give 0xFF563412.
// Unlike pixelWord, this order does not depend on the framebuffer's format.
uint32_t hvpYVSDecoderCanvasColor(const uint8_t rgb[3])
{
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16 | 0xFF000000u;
}

} // namespace

void HVPYVSDecoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVPDecoder::kClassName, createHVPYVSDecoder,
                                                           1);
}

HVPYVSDecoder::HVPYVSDecoder()
{
    YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "constructor.");
    work_ = std::make_unique<HVPYVSWorkArea>();
    std::memset(work_.get(), 0, sizeof(HVPYVSWorkArea));
    cache_ = std::make_unique<uint8_t[]>(size_t(kCacheEntries) * kCacheEntryBytes);
    // No entry counts as whole until storeCacheEntry marks it. The default tables built next serve
    // a stream whose header brings none of its own.
    wholeEntries_.assign(size_t(kCacheEntries), 0);
    buildDefaultHuffmanTables();
}

HVPYVSDecoder::~HVPYVSDecoder()
{
    YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "destructor.");
}

void* HVPYVSDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPDecoder::cast(name);
}

YSmartPtr<YString> HVPYVSDecoder::codecName() const
{
    return YStr("YVS");
}

YResult HVPYVSDecoder::setInputType(YMediaType* type)
{
    // Only the format is judged here; the size is checked by setUpGrid once a sample arrives.
    return type && type->format() == kYMediaFormatYVS ? kYResultOK : kYResultFail;
}

const HVPYVSTileRecord* HVPYVSDecoder::tileRecord(int64_t index) const
{
    // The grid is empty until setUpGrid has run, so before that any index gives null.
    if (index < 0 || index >= int64_t(tiles_.size())) return nullptr;
    return &tiles_[size_t(index)];
}

YResult HVPYVSDecoder::chooseOptimizations()
{
    const int32_t format = framebuffer()->pixelFormat();
    YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "setting up optimizations: %d.", format);
    // Every tile is written as 4-byte pixels; a 16-bit framebuffer would be overrun.
    if (format != kYBitmapFormatRGBA32 && format != kYBitmapFormatBGRA32) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: pixel format %d has no 32-bit pixels.", format);
        return kYResultFail;
    }
    idct_ = mvs_opt_jpeg_idct_x86_64;
    // The converter and pixelWord both follow this flag, and decodeFrame refuses a framebuffer
    // whose format no longer matches it.
    redFirst_ = format != kYBitmapFormatBGRA32;
    convert_ = redFirst_ ? mvs_opt_ycc_xrgb_convert_x86_64 : mvs_opt_ycc_xbgr_convert_x86_64;
    // Set only on success, so after a refused format the next sample tries again.
    optimizationsChosen_ = true;
    return kYResultOK;
}

YResult HVPYVSDecoder::setUpGrid(const YMediaType* type)
{
    // A missing attribute counts as size 0 and so fails the range check below, before the
    // framebuffer or the grid has been touched.
    const bool sized = type && type->hasAttribute(kYMediaAttributeWidth) && type->hasAttribute(kYMediaAttributeHeight);
    const int64_t width = sized ? type->longAttribute(kYMediaAttributeWidth) : 0;
    const int64_t height = sized ? type->longAttribute(kYMediaAttributeHeight) : 0;
    if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: bad video size %lld:%lld.", (long long)width,
             (long long)height);
        return kYResultFail;
    }
    {
        HVPYVSDecoderLayerLock lock(layerInterface());
        if (framebuffer()->setPhysicalSize(width, height) < 0) return kYResultFail;
        if (HVPLayer* layer = YCastPtr<HVPLayer>(frameBufferLayer())) layer->setContentRect({0, 0, width, height});
    }
    videoWidth_ = width;
    videoHeight_ = height;
    // Rounding up gives a partly covered edge its own tile: 1366 pixels make 171 columns, the last
    // holding 6. No tile is whole yet, so missingTiles_ starts at the full count, and setUp_ comes
    // last so that a failed attempt is repeated with the next sample.
    tileColumns_ = (width + 7) / 8;
    tileRows_ = (height + 7) / 8;
    tiles_.assign(size_t(tileColumns_ * tileRows_), HVPYVSTileRecord{});
    wholeTiles_.assign(tiles_.size(), 0);
    missingTiles_ = int64_t(tiles_.size());
    setUp_ = true;
    return kYResultOK;
}

YResult HVPYVSDecoder::putSample(YMediaSample* sample)
{
    const YResult result = decodeFrame(sample);
    // A frame can fail at any tile, and what it changed up to there stays in the pixels and
    // records, so the whole grid loses its marks. Cache entries keep theirs, as they hold their
    // own coefficients.
    if (result < 0) forgetWholeTiles();
    return result;
}

bool HVPYVSDecoder::isPictureWhole() const
{
    return setUp_ && missingTiles_ == 0;
}

void HVPYVSDecoder::setTileWhole(int64_t index, bool whole)
{
    uint8_t& mark = wholeTiles_[size_t(index)];
    // Returning on an unchanged mark keeps missingTiles_ equal to the number of zero marks;
    // counting a tile twice would make isPictureWhole answer wrongly.
    if (mark == uint8_t(whole)) return;
    missingTiles_ += whole ? -1 : 1;
    mark = uint8_t(whole);
}

void HVPYVSDecoder::forgetWholeTiles()
{
    std::fill(wholeTiles_.begin(), wholeTiles_.end(), uint8_t(0));
    missingTiles_ = int64_t(wholeTiles_.size());
}

YResult HVPYVSDecoder::decodeFrame(YMediaSample* sample)
{
    if (!sample || !framebuffer()) return kYResultFail;
    // The reader is given a signed 32-bit length, so a longer sample is refused before the cast
    // below could change its value.
    if (sample->length() > uint64_t(INT32_MAX)) return kYResultFail;
    if (!optimizationsChosen_) Y_MEDIA_CHECK(kHVPYVSDecoderSource, chooseOptimizations());
    // The grid is built once; the media types of later samples are not consulted.
    if (!setUp_) Y_MEDIA_CHECK(kHVPYVSDecoderSource, setUpGrid(sample->mediaType()));
    // The bitmap may have been remade since the last frame (a new format); take it per frame.
    if (framebuffer()->pixelFormat() != (redFirst_ ? kYBitmapFormatRGBA32 : kYBitmapFormatBGRA32)) return kYResultFail;
    // decodeMask and renderBlock clip against the video size, not the framebuffer's, so a smaller
    // framebuffer would be overrun. A larger one is accepted.
    const YIntSize size = framebuffer()->size();
    if (size.width < videoWidth_ || size.height < videoHeight_) return kYResultFail;
    pixels_ = framebuffer()->pixelData();
    rowBytes_ = framebuffer()->rowBytes();

    YBitStreamReader reader;
    reader.init(sample->bytes(), int32_t(sample->length()));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, readHeader(&reader));
    for (;;) {
        uint16_t tag = 0;
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader.readBits(2, &tag));
        // Tag 2 ends the frame; 0, 1 and 3 all start a rectangle.
        if (tag == 2) return kYResultOK;
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeRect(&reader));
    }
}

YResult HVPYVSDecoder::readHeader(YBitStreamReader* reader)
{
    uint16_t flags = 0;
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(3, &flags));
    // The optional parts follow the flags in this order, tables before factor; the cache flag
    // carries no data. Both take effect before the first rectangle.
    if (flags & 4) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "have huff tables.");
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, readHuffmanTables(reader));
    }
    if (flags & 2) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "have quant factor.");
        uint16_t factor = 0;
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(6, &factor));
        setQuantFactor(uint8_t(factor));
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "quant factor: %d.", int(factor));
    }
    if (flags & 1) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "invalidated cache.");
        // Only the bounds are reset. The entry bytes remain, but decodeCacheReference refuses an
        // index until new blocks have filled up to it: after one new block only index 0 is valid.
        cacheNext_ = 0;
        cacheValid_ = 0;
    }
    return kYResultOK;
}

YResult HVPYVSDecoder::readHuffmanTables(YBitStreamReader* reader)
{
    // Read and checked apart, so that a cut or rejected set leaves the tables in use whole.
    uint8_t counts[4][17];
    uint8_t symbols[4][256] = {};
    YVSHuffmanTable tables[4];
    for (int32_t t = 0; t < 4; ++t) {
        // DC and AC tables alike send 17 count bytes and 162 symbol bytes, 716 bytes for the four.
        // Symbols past the 162nd stay zero.
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBytes(counts[t], 17));
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBytes(symbols[t], 162));
    }
    for (int32_t t = 0; t < 4; ++t)
        if (!buildHuffmanTable(counts[t], symbols[t], t == kDCLuma || t == kDCChroma, &tables[t]))
            return YMediaCodingFailure(kHVPYVSDecoderSource, __LINE__, kYResultFail);
    std::memcpy(counts_, counts, sizeof(counts_));
    std::memcpy(symbols_, symbols, sizeof(symbols_));
    for (int32_t t = 0; t < 4; ++t) {
        tables_[t] = tables[t];
        // The local arrays end with this call, so the tables must point to the members' copies
        // instead.
        tables_[t].counts = counts_[t];
        tables_[t].symbols = symbols_[t];
    }
    return kYResultOK;
}

void HVPYVSDecoder::setQuantFactor(uint8_t factor)
{
    if (factor == quantFactor_) return;
    YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "changing quant factor from %d to %d.", int(quantFactor_),
         int(factor));
    // A table entry of 17 with factor 10 gives 8 * 10 = 80, stored as 160. The clamp keeps stored
    // values between 32 and 32768, which fits 16 bits; factor 0 yields 32 everywhere.
    for (int32_t p = 0; p < 64; ++p) {
        const uint32_t luma = std::clamp<uint32_t>(uint32_t(kHVPYVSLumaQuantization[p] >> 1) * factor, 16, 16384);
        const uint32_t chroma = std::clamp<uint32_t>(uint32_t(kHVPYVSChromaQuantization[p] >> 1) * factor, 16, 16384);
        work_->lumaQuantization[p] = uint16_t(2 * luma);
        work_->chromaQuantization[p] = uint16_t(2 * chroma);
    }
    // When the factor grows, kept coefficients are scaled down by the power of two that brings the
    // new factor to the old one or below. From 6 to 20 the loop sees 20 and 10, stops at 5, and
    // gives shift 2, divisor 4. A falling factor, or a previous factor of 0, leaves them alone.
    if (quantFactor_ != 0 && quantFactor_ < factor) {
        int32_t shift = 0;
        for (uint32_t f = factor; f > quantFactor_; f >>= 1)
            ++shift;
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "shifting %d bit(s) right.", shift);
        // Division rounds toward zero, so -3 / 4 becomes 0, where an arithmetic right shift would
        // give -1.
        const int32_t divisor = 1 << shift;
        for (HVPYVSTileRecord& record : tiles_)
            if (record.type == 7 || record.type == 8)
                for (int16_t& c : record.coefficients)
                    c = int16_t(c / divisor);
    }
    quantFactor_ = factor;
}

YResult HVPYVSDecoder::decodeRect(YBitStreamReader* reader)
{
    // The position counts tiles and the size counts pixels: x = 3 starts at pixel 24, and width 20
    // covers 3 columns. The step read as 0 to 63 becomes 1 to 64, the number of coefficients a DCT
    // tile may gain.
    uint16_t x = 0, y = 0, width = 0, height = 0, step = 0;
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(13, &x));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(13, &y));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(16, &width));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(16, &height));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(6, &step));
    const Rect rect{int64_t(x) * 8, int64_t(y) * 8, width, height, (int64_t(width) + 7) / 8,
                    (int64_t(height) + 7) / 8, int32_t(step) + 1};
    // Tiles outside the grid have no record to keep their state in.
    if (rect.columns > 0 && rect.rows > 0 && (x + rect.columns > tileColumns_ || y + rect.rows > tileRows_)) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: rect %d:%d %dx%d outside the tile grid %lldx%lld.",
             int(rect.x), int(rect.y), int(width), int(height), (long long)tileColumns_, (long long)tileRows_);
        return YMediaCodingFailure(kHVPYVSDecoderSource, __LINE__, kYResultFail);
    }
    // A run lives only within its rectangle; whatever is left of it after the last tile is
    // dropped.
    uint16_t run = 0;
    for (int64_t row = 0; row < rect.rows; ++row)
        for (int64_t column = 0; column < rect.columns; ++column)
            Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeTile(reader, rect, column, row, &run));
    HVPYVSDecoderLayerLock lock(layerInterface());
    // Reached only after every tile has been decoded, so a rectangle that fails midway reports no
    // dirty area.
    framebuffer()->addDirtyRect({rect.x, rect.y, rect.width, rect.height});
    return kYResultOK;
}

YResult HVPYVSDecoder::decodeTile(YBitStreamReader* reader, const Rect& rect, int64_t column, int64_t row,
                                  uint16_t* run)
{
    // A tile covered by a run reads no bits and keeps its pixels, record and mark.
    if (*run > 0) {
        --*run;
        return kYResultOK;
    }
    uint16_t type = 0;
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(4, &type));
    return decodeTileType(reader, type, rect, column, row, run);
}

YResult HVPYVSDecoder::decodeTileType(YBitStreamReader* reader, uint32_t type, const Rect& rect, int64_t column,
                                      int64_t row, uint16_t* run)
{
    const int64_t x = rect.x + 8 * column;
    const int64_t y = rect.y + 8 * row;
    // The rectangle may cut its last column and row: width 20 leaves 20 - 16 = 4 pixels in column
    // 2. The index needs no check of its own because decodeRect has compared the rectangle with
    // the grid.
    const int64_t width = std::min<int64_t>(rect.width - 8 * column, 8);
    const int64_t height = std::min<int64_t>(rect.height - 8 * row, 8);
    const int64_t index = (y / 8) * tileColumns_ + x / 8;
    HVPYVSTileRecord* record = &tiles_[size_t(index)];
    uint8_t colors[6];
    switch (type) {
    case 0:
    case 1:
        framebuffer()->fillRect32(type == 0 ? kHVPYVSDecoderBlack : kHVPYVSDecoderWhite, {x, y, width, height});
        setTileWhole(index, true);
        break;
    case 2:
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, hvpYVSDecoderReadColor(reader, colors));
        framebuffer()->fillRect32(hvpYVSDecoderCanvasColor(colors), {x, y, width, height});
        setTileWhole(index, true);
        break;
    case 3:
        Y_MEDIA_CHECK(kHVPYVSDecoderSource,
                      decodeMask(reader, pixelWord(0, 0, 0), pixelWord(255, 255, 255), x, y));
        setTileWhole(index, true);
        break;
    case 4:
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, hvpYVSDecoderReadColor(reader, colors));
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, hvpYVSDecoderReadColor(reader, colors + 3));
        Y_MEDIA_CHECK(kHVPYVSDecoderSource,
                      decodeMask(reader, pixelWord(colors[0], colors[1], colors[2]),
                                 pixelWord(colors[3], colors[4], colors[5]), x, y));
        setTileWhole(index, true);
        break;
    case 5:
    case 6: {
        const bool left = type == 5;
        if ((left ? x : y) < 8) {
            YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: @ ST %d:%d, repeat %s: %s < 8", int(column),
                 int(row), left ? "left" : "above", left ? "x" : "y");
            return YMediaCodingFailure(kHVPYVSDecoderSource, __LINE__, kYResultFail);
        }
        // The index runs over the whole grid, so the neighbour may lie outside this rectangle. Its
        // record is copied together with its type, and the early return keeps that type from
        // becoming 5 or 6; setQuantFactor selects the records to rescale by it.
        const int64_t neighbour = left ? index - 1 : index - tileColumns_;
        *record = tiles_[size_t(neighbour)];
        setTileWhole(index, wholeTiles_[size_t(neighbour)] != 0);
        framebuffer()->copyBlock8x8(int16_t(left ? x - 8 : x), int16_t(left ? y : y - 8), int16_t(x), int16_t(y));
        return kYResultOK;
    }
    case 7:
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeDCTTile(reader, index, rect.step, x, y, width, height));
        break;
    case 8:
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeCacheReference(reader, index, x, y, width, height));
        break;
    case 9:
        // Pixels and coefficients stay; only the count returns to that of the cache entry the
        // record names. An index outside the cache means no entry. The whole mark can be lost here
        // but not gained.
        if (record->cacheIndex < kCacheEntries) {
            record->count = cache_[size_t(record->cacheIndex) * kCacheEntryBytes + 384];
            if (!wholeEntries_[record->cacheIndex]) setTileWhole(index, false);
        }
        return kYResultOK;
    case 10: {
        uint16_t length = 0;
        // A length of 5 leaves 4 more tiles to skip after this one; a length of 0 leaves 65535.
        Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(16, &length));
        // This tile is the first of the run; 0 wraps to the longest run.
        *run = uint16_t(length - 1);
        return kYResultOK;
    }
    default:
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: unknown tile type: %d:", int(type));
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "rect %d:%d %dx%d @ ST %d:%d.", int(rect.x), int(rect.y),
             int(rect.width), int(rect.height), int(column), int(row));
        return YMediaCodingFailure(kHVPYVSDecoderSource, __LINE__, kYResultFail);
    }
    // Reached by types 0 to 4, 7 and 8, once their data has been read without failure.
    record->type = type;
    return kYResultOK;
}

uint32_t HVPYVSDecoder::pixelWord(uint8_t red, uint8_t green, uint8_t blue) const
{
    // Mask pixels are copied straight into the bitmap, so the word must follow its byte order: red
    // 12, green 34, blue 56 (hex) give 0xFF563412 with red first and 0xFF123456 with blue first.
    if (!redFirst_) std::swap(red, blue);
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | 0xFF000000u;
}

YResult HVPYVSDecoder::decodeMask(YBitStreamReader* reader, uint32_t zero, uint32_t one, int64_t x, int64_t y)
{
    uint8_t mask[8];
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBytes(mask, 8));
    // The tile starts inside the video, so at least one column and one row remain after clipping.
    const int64_t width = std::min<int64_t>(videoWidth_ - x, 8);
    const int64_t height = std::min<int64_t>(videoHeight_ - y, 8);
    for (int64_t r = 0; r < height; ++r) {
        uint8_t* out = pixels_ + (y + r) * rowBytes_ + x * 4;
        for (int64_t c = 0; c < width; ++c) {
            // Bit 0 is the leftmost pixel: a row byte of 0x05 gives pixels 0 and 2 the second
            // colour and the others the first.
            const uint32_t word = (mask[r] >> c) & 1 ? one : zero;
            std::memcpy(out + c * 4, &word, 4);
        }
    }
    return kYResultOK;
}

YResult HVPYVSDecoder::decodeDCTTile(YBitStreamReader* reader, int64_t index, int32_t step, int64_t x, int64_t y,
                                     int64_t width, int64_t height)
{
    HVPYVSTileRecord* record = &tiles_[size_t(index)];
    uint16_t newBlock = 0, cacheUpdate = 0;
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(1, &newBlock));
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(1, &cacheUpdate));
    // Decoding happens in the work area, so the record receives its coefficients only after all
    // three blocks have been read.
    int16_t* work = work_->coefficients;
    int32_t first = 1;
    int32_t count = step;
    // A tile can arrive in stages. A new block with step 10 starts from zeros with first 1 and
    // count 10; a refinement with the same step resumes from the record with first 10 and count
    // 20. The count stops at 64, the size of a block.
    if (newBlock) {
        hvpYVSDecoderClearCoefficients(work);
    } else {
        hvpYVSDecoderCopyCoefficients(work, record->coefficients);
        first = record->count;
        count = std::min(record->count + step, 64);
    }
    record->count = uint8_t(count);
    for (int32_t block = 0; block < 3; ++block) {
        const YVSHuffmanTable& dc = tables_[block == 0 ? kDCLuma : kDCChroma];
        const YVSHuffmanTable& ac = tables_[block == 0 ? kACLuma : kACChroma];
        int16_t* coefficients = work + 64 * block;
        // The DC value comes only with a new block. With step 1 such a tile consists of its DC
        // values alone and no AC band is read.
        if (newBlock) Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeDC(reader, &dc, &coefficients[0]));
        if (count >= 2)
            Y_MEDIA_CHECK(kHVPYVSDecoderSource, decodeACBand(reader, &ac, coefficients, first, count, newBlock != 0));
    }
    hvpYVSDecoderCopyCoefficients(record->coefficients, work);
    // A new block is whole by itself; a refinement is as whole as what it refines.
    if (newBlock) setTileWhole(index, true);
    const bool whole = wholeTiles_[size_t(index)] != 0;
    if (newBlock) {
        // A new block takes the next slot of the ring, overwriting the oldest entry once the ring
        // is full. The record's cacheIndex is not moved to that slot.
        storeCacheEntry(cacheNext_, uint8_t(count), true);
        cacheValid_ = std::min(cacheValid_ + 1, kCacheEntries);
        cacheNext_ = cacheNext_ + 1 == kCacheEntries ? 0 : cacheNext_ + 1;
    }
    // Writing back to the entry this tile refers to lets later references start from the finer
    // coefficients. The entry inherits the tile's mark, so a refinement of an incomplete tile does
    // not pass as whole.
    if (cacheUpdate && record->cacheIndex < kCacheEntries) storeCacheEntry(record->cacheIndex, uint8_t(count), whole);
    renderBlock(x, y, width, height);
    return kYResultOK;
}

void HVPYVSDecoder::storeCacheEntry(int32_t index, uint8_t count, bool whole)
{
    uint8_t* entry = &cache_[size_t(index) * kCacheEntryBytes];
    // The coefficients come from the work area, which must still hold the finished tile. The count
    // sits in byte 384, right behind them.
    hvpYVSDecoderCopyCoefficients(entry, work_->coefficients);
    entry[384] = count;
    wholeEntries_[size_t(index)] = uint8_t(whole);
}

YResult HVPYVSDecoder::decodeCacheReference(YBitStreamReader* reader, int64_t tile, int64_t x, int64_t y, int64_t width,
                                            int64_t height)
{
    HVPYVSTileRecord* record = &tiles_[size_t(tile)];
    uint16_t index = 0;
    Y_MEDIA_CHECK(kHVPYVSDecoderSource, reader->readBits(16, &index));
    // Slots from 0 to cacheValid_ - 1 have been filled since the last invalidation; anything above
    // may hold old data.
    if (int32_t(index) >= cacheValid_) {
        YLog(kHVPYVSDecoderTag, this, kYLogLevelDebug, "assert: bad index: %d, have %d.", int(index), cacheValid_);
        return YMediaCodingFailure(kHVPYVSDecoderSource, __LINE__, kYResultFail);
    }
    const uint8_t* entry = &cache_[size_t(index) * kCacheEntryBytes];
    hvpYVSDecoderCopyCoefficients(work_->coefficients, entry);
    // Remembering the entry lets a later type 7 write back to it and a type 9 reread its count.
    // The record also takes the coefficients, so that a refinement can continue from them.
    record->cacheIndex = index;
    record->count = entry[384];
    setTileWhole(tile, wholeEntries_[index] != 0);
    hvpYVSDecoderCopyCoefficients(record->coefficients, work_->coefficients);
    renderBlock(x, y, width, height);
    return kYResultOK;
}

void HVPYVSDecoder::renderBlock(int64_t x, int64_t y, int64_t width, int64_t height)
{
    // The caller leaves the tile in w.coefficients: luma first, then the two chroma blocks at 64
    // and 128. The transposes must fall between transform and conversion, or each tile would
    // appear mirrored about its diagonal.
    HVPYVSWorkArea& w = *work_;
    idct_(w.lumaQuantization, w.coefficients, w.samples, idctConstants_);
    idct_(w.chromaQuantization, w.coefficients + 64, w.samples + 64, idctConstants_);
    idct_(w.chromaQuantization, w.coefficients + 128, w.samples + 128, idctConstants_);
    for (int32_t block = 0; block < 3; ++block)
        hvpYVSDecoderTranspose(w.samples + 64 * block);
    convert_(w.samples, w.pixels, colorConstants_);
    // In a video 1366 wide, the last tile starts at 1360 and keeps 6 columns, so 24 of each
    // 32-byte row in w.pixels are copied. A negative column count must not reach the copy, where
    // the cast to size_t would make it huge.
    const int64_t columns = std::min(width, videoWidth_ - x);
    const int64_t rows = std::min(height, videoHeight_ - y);
    if (columns <= 0) return;
    for (int64_t r = 0; r < rows; ++r)
        std::memcpy(pixels_ + (y + r) * rowBytes_ + x * 4, w.pixels + r * 32, size_t(columns) * 4);
}
