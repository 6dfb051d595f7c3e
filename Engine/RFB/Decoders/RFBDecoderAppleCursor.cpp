/*
 * Turns Apple cursor rectangles into the current cursor bitmap and hotspot. decode reads the id
 * and picks a built-in image, a cache entry or newly received zlib data; whichever cursor is
 * chosen is drawn by show. The cache belongs to the decoder and is filled only by receiveCursor,
 * so an id can be reused only after its data has been inflated by the same decoder. Each route
 * must consume exactly the bytes its rectangle carries, even when the cursor is refused, because
 * the next rectangle is read from the same source.
 */
#include "Engine/RFB/Decoders/RFBDecoderAppleCursor.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <vector>
#include <zlib.h>

const YClassName RFBDecoderAppleCursor::kClassName = "RFBDecoderAppleCursor";

namespace {

constexpr const char* kRFBDecoderAppleCursorFile = "Engine/RFB/Decoders/RFBDecoderAppleCursor";
constexpr const char* kRFBDecoderAppleCursorTag = "RFBDecoderAppleCursor";
constexpr uint32_t kFirstServerCursorId = 1000;
constexpr uint64_t kInflateChunk = 64 * 1024;

YObject* createRFBDecoderAppleCursor()
{
    return new RFBDecoderAppleCursor(kYBitmapFormatRGBA32);
}

// A fresh inflate stream for one cursor, ended with the scope.
struct Inflater {
    // Zeroed before inflateInit runs, because zlib reads the allocator fields and input pointer
    // from it. Members are initialised in declaration order, so stream must stay ahead of
    // initResult.
    z_stream stream{};
    int initResult = inflateInit(&stream);
    ~Inflater()
    {
        if (initResult == Z_OK) inflateEnd(&stream);
    }
};

} // namespace

void RFBDecoderAppleCursor::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderAppleCursor);
}

RFBDecoderAppleCursor::RFBDecoderAppleCursor(YBitmapPixelFormat format)
    : RFBCursorDecoder(format), cursorCache_(YMutableDictionary::dictionary())
{
    // usePredefined indexes this table without a check, so its callers pass an id below the count.
    for (int32_t id = 0; id < kRFBAppleCursorImageCount; ++id)
        predefinedCursors_[id] = RFBAppleCursorImageForId(id);
}

void* RFBDecoderAppleCursor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBCursorDecoder::cast(name);
}

YResult RFBDecoderAppleCursor::decode(const RFBPixelFormat&, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    uint8_t word[4];
    RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, source()->readExactly(word, sizeof word));
    // Big-endian: 00 00 03 E9 gives 1001. The high bytes are widened first, since a uint8_t
    // promotes to signed int, where 0x80 shifted left by 24 does not fit.
    const uint32_t id = uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
    if (id < kFirstServerCursorId) {
        uint32_t shown = id;
        if (shown >= static_cast<uint32_t>(kRFBAppleCursorImageCount)) {
            YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelInfo, "unknown predefined cursor, using arrow cursor.");
            shown = 0;
        }
        YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelDebug, "using predefined %u.", shown);
        return usePredefined(shown);
    }
    // All four fields must be zero; a 1 x 1 cursor with its hotspot at 0,0 still goes to
    // receiveCursor.
    if (rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0) return useCached(id);
    return receiveCursor(id, rect);
}

YResult RFBDecoderAppleCursor::usePredefined(uint32_t id)
{
    const RFBAppleCursorImage* image = predefinedCursors_[id];
    return show(reinterpret_cast<const uint8_t*>(image->pixels), image->width, image->height,
                YIntPoint{image->hotspotX, image->hotspotY}, true);
}

YResult RFBDecoderAppleCursor::useCached(uint32_t id)
{
    YSmartPtr<YDictionary> entry =
        cursorCache_->objectForKeyAs<YDictionary>(YNumber::numberWithUnsignedInt(id).get());
    if (!entry) {
        YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelInfo,
             "uncached cursor with id %u, received compressed cursor data is empty, so flushing compressed "
             "cursor data and using arrow cursor.",
             id);
        // Without an entry, a length and its data still follow the id and must be consumed, or the
        // next rectangle would start in the middle of them. A cache hit reads nothing past the id.
        uint64_t length = 0;
        RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, readLength(&length));
        RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, skipBytes(length));
        return usePredefined(0);
    }
    YSmartPtr<YData> bitmap = entry->objectForKeyAs<YData>(YStr("bitmap").get());
    YSmartPtr<YNumber> width = entry->objectForKeyAs<YNumber>(YStr("width").get());
    YSmartPtr<YNumber> height = entry->objectForKeyAs<YNumber>(YStr("height").get());
    YSmartPtr<YNumber> hotspotX = entry->objectForKeyAs<YNumber>(YStr("hotspotX").get());
    YSmartPtr<YNumber> hotspotY = entry->objectForKeyAs<YNumber>(YStr("hotspotY").get());
    // show reads height rows of width * 4 bytes, so a 2 x 2 entry must hold exactly 16.
    if (!bitmap || !width || !height || !hotspotX || !hotspotY ||
        bitmap->length() != static_cast<uint64_t>(width->longValue() * height->longValue() * 4)) {
        YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelInfo, "invalid cursor cache for id %u, using arrow cursor.", id);
        return usePredefined(0);
    }
    YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelDebug, "using cached cursor data.");
    return show(static_cast<const uint8_t*>(bitmap->bytes()), width->longValue(), height->longValue(),
                YIntPoint{hotspotX->longValue(), hotspotY->longValue()}, false);
}

YResult RFBDecoderAppleCursor::receiveCursor(uint32_t id, YIntRect rect)
{
    uint64_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, readLength(&length));
    // Tested once the length is known, so the data can be skipped, but before the dimensions size
    // an allocation.
    if (isTooLarge(rect)) {
        RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, skipBytes(length));
        return fail(kRFBDecoderAppleCursorFile, __LINE__, kYResultFBInvalidMessageFormat);
    }
    if (length == 0) return usePredefined(0);
    const uint64_t count = static_cast<uint64_t>(rect.width) * static_cast<uint64_t>(rect.height);
    // Zeroed: whatever the data leaves unfilled is transparent, never old memory.
    std::vector<uint8_t> pixels(count * 5, 0);
    // A failure returns before the cache is touched, so an older entry under the same id survives.
    RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, inflateCursor(length, pixels.data(), pixels.size()));
    // Moves the alpha plane into the fourth byte of each pixel. For 2 x 2, colour fills bytes 0 to
    // 15 and alpha 16 to 19, so i = 3 copies byte 19 to byte 15. Writes stay below count * 4 and
    // cannot overwrite alpha still to be read.
    for (uint64_t i = 0; i < count; ++i)
        pixels[i * 4 + 3] = pixels[count * 4 + i];
    YLog(kRFBDecoderAppleCursorTag, this, kYLogLevelDebug, "caching cursor data with id %u.", id);
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    entry->setObjectForKey(YData::dataWithBytes(pixels.data(), count * 4).get(), YStr("bitmap").get());
    entry->setObjectForKey(YNumber::numberWithLong(rect.width).get(), YStr("width").get());
    entry->setObjectForKey(YNumber::numberWithLong(rect.height).get(), YStr("height").get());
    entry->setObjectForKey(YNumber::numberWithLong(rect.x).get(), YStr("hotspotX").get());
    entry->setObjectForKey(YNumber::numberWithLong(rect.y).get(), YStr("hotspotY").get());
    cursorCache_->setObjectForKey(entry.get(), YNumber::numberWithUnsignedInt(id).get());
    return show(pixels.data(), rect.width, rect.height, YIntPoint{rect.x, rect.y}, false);
}

// Fails on a read, setup or inflate error, but not when the data merely ends early: the output is
// then partly filled, and the caller relies on having zeroed it.
YResult RFBDecoderAppleCursor::inflateCursor(uint64_t length, uint8_t* destination, uint64_t size)
{
    Inflater inflater;
    if (inflater.initResult != Z_OK) {
        YConsolePrint("inflateInit error: %d.", inflater.initResult);
        RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, skipBytes(length));
        return kYResultFail;
    }
    z_stream& z = inflater.stream;
    z.next_out = destination;
    z.avail_out = static_cast<uInt>(size);
    bool finished = false;
    bool failed = false;
    // The compressed bytes are read in chunks; all of them are read even once the output is
    // full, the stream has ended or the data proved corrupt.
    while (length > 0) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes.
        const uint64_t part = length < kInflateChunk ? length : kInflateChunk;
        RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, source()->readIntoBuffer(part, true));
        length -= part;
        // Input is pointed at the source's buffer again for each chunk, while next_out and
        // avail_out carry on from the previous one.
        z.next_in = source()->buffer();
        z.avail_in = static_cast<uInt>(part);
        // Once the stream has ended, failed or filled the output, this loop is skipped and later
        // chunks are only read and dropped.
        while (!finished && !failed && z.avail_in > 0 && z.avail_out > 0) {
            int result = inflate(&z, Z_SYNC_FLUSH);
            if (result == Z_STREAM_END) {
                finished = true;
            } else if (result != Z_OK) {
                YConsolePrint("inflate error: %d.", result);
                failed = true;
            }
        }
    }
    return failed ? kYResultFail : kYResultOK;
}

YResult RFBDecoderAppleCursor::readLength(uint64_t* outLength)
{
    uint8_t word[4];
    if (YResult result = source()->readExactly(word, sizeof word); result < 0) return result;
    *outLength = uint64_t(word[0]) << 24 | uint64_t(word[1]) << 16 | uint64_t(word[2]) << 8 | word[3];
    return kYResultOK;
}

// Resizing comes first so that the canvas has room for the pixels; if it fails, neither drawing
// nor setHotspot is reached. The rgba flag selects the copy routine: true for built-in images,
// false for received and cached pixels.
YResult RFBDecoderAppleCursor::show(const uint8_t* pixels, int64_t width, int64_t height, YIntPoint hotspot,
                                    bool rgba)
{
    RFB_DECODER_TRY(kRFBDecoderAppleCursorFile, resizeCursor(width, height));
    if (rgba)
        canvas()->copyPixelsRGBA32(pixels, width, height, width * 4, YIntPoint{0, 0});
    else
        canvas()->copyPixels32(pixels, width, height, width * 4, YIntPoint{0, 0});
    setHotspot(hotspot);
    return kYResultOK;
}

// Draws into a bitmap of its own, leaving the decoder's current cursor alone. Unlike decode, it
// does not replace an unknown id with the arrow. outHotspot may be null and is written only on
// success.
YSmartPtr<YBitmapGeneric> RFBDecoderAppleCursor::predefinedCursor(int64_t id, YIntPoint* outHotspot) const
{
    if (id < 0 || id >= kRFBAppleCursorImageCount) return nullptr;
    const RFBAppleCursorImage* image = predefinedCursors_[id];
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(cursorFormat());
    if (bitmap->setSize(image->width, image->height) < 0) return nullptr;
    YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(bitmap.get());
    canvas->copyPixelsRGBA32(reinterpret_cast<const uint8_t*>(image->pixels), image->width, image->height,
                             image->width * 4, YIntPoint{0, 0});
    if (outHotspot) *outHotspot = YIntPoint{image->hotspotX, image->hotspotY};
    return bitmap;
}
