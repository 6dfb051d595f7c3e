#pragma once
// The YVS tile video decoder of the HVP video client. A frame is a bit stream of changed
// rectangles of 8 by 8 tiles, each tile a fill, a two-colour mask, a copy of the tile to the left
// or above, a reference into a ring of 50,000 coefficient sets, or a DCT block whose coefficients
// are refined over later frames. Frames are drawn straight into the layer's framebuffer; each
// rectangle is added to the framebuffer's changed rectangle after its pixels are written.
//
// The Huffman tables, the quantisation factor, the cache and one record per tile persist from
// frame to frame. A frame that fails keeps what its earlier rectangles drew and what it changed
// before the failure; the failing rectangle is not added to the changed rectangle.
//
// The decoder also knows which tiles it has drawn from whole state: a fill, a mask, a new DCT
// block or a reference to a cache entry that was itself whole, or a copy of such a tile. A
// failed frame leaves the state the stream's later frames build on unknown, so every tile counts
// as missing again until the stream has drawn it anew; only then is the picture whole.

#include "Engine/HVP/Codecs/HVPDecoder.h"
#include "Engine/HVP/Codecs/YVSDecoder/YVSHuffmanTable.h"
#include "Engine/MVS/HVMVSKernels.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/BitStream/YBitStreamReader.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a tile keeps between frames.
struct HVPYVSTileRecord {
    uint32_t type;             // the type that last coded the tile
    int16_t coefficients[192]; // Y, Cb, Cr blocks by block position
    uint16_t cacheIndex;       // the cache entry a reference last set the tile from
    uint8_t count;             // coefficients held per block, in coding order (0 to 64)
};

// Quantisation tables, coefficients, samples and pixels of the tile being drawn (1,280 bytes).
struct alignas(16) HVPYVSWorkArea {
    uint16_t lumaQuantization[64];
    uint16_t chromaQuantization[64];
    int16_t coefficients[192];
    int16_t samples[192];
    uint8_t pixels[256];
};
static_assert(sizeof(HVPYVSWorkArea) == 1280);

class HVPYVSDecoder : public HVPDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kCacheEntries = 50000;
    // 192 coefficients and the count.
    static constexpr int32_t kCacheEntryBytes = 385;
    // The largest video side accepted.
    static constexpr int64_t kMaximumSide = 16384;
    // The four Huffman tables in the order a frame sends them.
    enum Table { kDCLuma, kACLuma, kDCChroma, kACChroma };

    // Under "HVPDecoder", priority 1.
    static void registerClass();

    HVPYVSDecoder();
    ~HVPYVSDecoder() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YString> codecName() const override;
    // 0 for YVS (format 414), else -1.
    YResult setInputType(YMediaType* type) override;
    // Decodes one frame: 0, -10 for a frame cut short, -1 for anything else malformed, for a
    // media type without a usable size, or for a framebuffer without 32-bit pixels.
    YResult putSample(YMediaSample* sample) override;
    // True once every tile of the video has been drawn from whole state since the decoder began
    // or since its last failed frame.
    bool isPictureWhole() const override;

    // Huffman coding --------------------------------------------------------------------------
    // Builds the decoding form from 17 count bytes (byte 0 unused) and 256 symbol bytes, which the
    // table keeps referring to. False for a table that cannot be decoded (logged).
    static bool buildHuffmanTable(const uint8_t* counts, const uint8_t* symbols, bool isDC, YVSHuffmanTable* table);
    void buildDefaultHuffmanTables();
    // 0 with the symbol, or -10 when fewer than 8 bits are left at its start or the code runs out.
    static YResult decodeHuffmanSymbol(YBitStreamReader* reader, const YVSHuffmanTable* table, uint8_t* symbol);
    static YResult decodeDC(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* coefficient);
    // Coding positions first to end - 1 of the block (stored by block position). -1 for a symbol
    // of size 0 other than end of block and a zero run, or a run past the last coding position.
    static YResult decodeAC(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* block, int32_t first,
                            int32_t end);

    // decodeAC on a block whose positions from `first` on are known to be 0 when `zeroed` (a new
    // block): the zeros of runs and of the end of block are then not written again.
    static YResult decodeACBand(YBitStreamReader* reader, const YVSHuffmanTable* table, int16_t* block, int32_t first,
                                int32_t end, bool zeroed);

    // Sets the quantisation tables of factor f, rescaling coded tiles when the factor grows.
    void setQuantFactor(uint8_t factor);

    // State as the tests look at it.
    const HVPYVSTileRecord* tileRecord(int64_t index) const;
    int32_t cacheNextIndex() const { return cacheNext_; }
    int32_t cacheValidCount() const { return cacheValid_; }
    uint8_t quantFactor() const { return quantFactor_; }
    const HVPYVSWorkArea& workArea() const { return *work_; }
    const YVSHuffmanTable& huffmanTable(Table table) const { return tables_[table]; }

private:
    // A rectangle of a frame in tiles and pixels.
    struct Rect {
        int64_t x, y, width, height; // pixels
        int64_t columns, rows;
        int32_t step;
    };

    YResult chooseOptimizations();
    YResult setUpGrid(const YMediaType* type);
    YResult decodeFrame(YMediaSample* sample);
    YResult readHeader(YBitStreamReader* reader);
    YResult readHuffmanTables(YBitStreamReader* reader);
    YResult decodeRect(YBitStreamReader* reader);
    YResult decodeTile(YBitStreamReader* reader, const Rect& rect, int64_t column, int64_t row, uint16_t* run);
    YResult decodeTileType(YBitStreamReader* reader, uint32_t type, const Rect& rect, int64_t column, int64_t row,
                           uint16_t* run);
    // Both take the tile's grid index.
    YResult decodeDCTTile(YBitStreamReader* reader, int64_t index, int32_t step, int64_t x, int64_t y, int64_t width,
                          int64_t height);
    YResult decodeCacheReference(YBitStreamReader* reader, int64_t tile, int64_t x, int64_t y, int64_t width,
                                 int64_t height);
    YResult decodeMask(YBitStreamReader* reader, uint32_t zero, uint32_t one, int64_t x, int64_t y);
    void storeCacheEntry(int32_t index, uint8_t count, bool whole);
    void setTileWhole(int64_t index, bool whole);
    // After a failed frame: no tile is known to be whole.
    void forgetWholeTiles();
    void renderBlock(int64_t x, int64_t y, int64_t width, int64_t height);
    // A colour as the bitmap stores it.
    uint32_t pixelWord(uint8_t red, uint8_t green, uint8_t blue) const;

    bool setUp_ = false;
    int64_t videoWidth_ = 0;
    int64_t videoHeight_ = 0;
    int64_t tileColumns_ = 0;
    int64_t tileRows_ = 0;
    std::unique_ptr<HVPYVSWorkArea> work_;
    uint8_t quantFactor_ = 0;
    uint8_t counts_[4][17] = {};
    uint8_t symbols_[4][256] = {};
    YVSHuffmanTable tables_[4] = {};
    std::unique_ptr<uint8_t[]> cache_;
    int32_t cacheNext_ = 0;
    int32_t cacheValid_ = 0;
    std::vector<HVPYVSTileRecord> tiles_;
    // Per tile and per cache entry: drawn from (or holding) whole state.
    std::vector<uint8_t> wholeTiles_;
    std::vector<uint8_t> wholeEntries_;
    int64_t missingTiles_ = 0;
    HVMVSIDCTKernel idct_ = mvs_opt_jpeg_idct_x86_64;
    HVMVSConvertKernel convert_ = mvs_opt_ycc_xrgb_convert_x86_64;
    const HVMVSIDCTConstants* idctConstants_ = &kHVMVSIDCTConstants;
    const HVMVSColorConstants* colorConstants_ = &kHVMVSColorConstants;
    bool optimizationsChosen_ = false;
    bool redFirst_ = true;
    // The bitmap of the frame being decoded.
    uint8_t* pixels_ = nullptr;
    int64_t rowBytes_ = 0;
};
