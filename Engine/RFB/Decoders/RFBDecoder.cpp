/*
 * Maps encoding numbers to decoder classes and carries the work those classes share. A decoder is
 * made through the class factory, bound to its source and framebuffer by setup, and then entered
 * through decode, which checks the state and picks the method for the pixel size. The fill and
 * copy helpers choose the framebuffer call by bytes per pixel, and the Hextile and RRE drawing is
 * built on them. Failures travel as negative codes back through every level.
 */
#include "Engine/RFB/Decoders/RFBDecoder.h"

#include "Engine/RFB/Decoders/RFBDecoderCoRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderHextile.h"
#include "Engine/RFB/Decoders/RFBDecoderMVS.h"
#include "Engine/RFB/Decoders/RFBDecoderRRE.h"
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"
#include "Engine/RFB/Decoders/RFBDecoderTight.h"
#include "Engine/RFB/Decoders/RFBDecoderZRLE.h"
#include "Engine/RFB/Decoders/RFBDecoderZlib.h"
#include "Engine/RFB/Decoders/RFBDecoderZlibHex.h"
#include "Engine/RFB/Decoders/RFBDirectFill.h"
#include "Engine/ViewerScene/Framebuffer/MHVPFrameBufferLayer.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YResult.h"

const YClassName RFBDecoder::kClassName = "RFBDecoder";

namespace {

struct EncodingRow {
    int32_t encoding;
    YClassName decoder;
};

// Encoding numbers and the class that serves each; the other encodings join as their decoders
// are written.
const EncodingRow kEncodings[] = {
    {0, RFBDecoderRaw::kClassName},
    {2, RFBDecoderRRE::kClassName},
    {4, RFBDecoderCoRRE::kClassName},
    {5, RFBDecoderHextile::kClassName},
    {6, RFBDecoderZlib::kClassName},
    {7, RFBDecoderTight::kClassName},
    {8, RFBDecoderZlibHex::kClassName},
    {16, RFBDecoderZRLE::kClassName},
    {1000, RFBDecoderZlib::kClassName},
    {1001, RFBDecoderZlib::kClassName},
    {1002, RFBDecoderZlib::kClassName},
    {1011, RFBDecoderMVS::kClassName},
    {-65528, RFBDecoderZlib::kClassName},
};

} // namespace

// The first row with the number wins, so each number should stand in the table once.
YSmartPtr<RFBDecoder> RFBDecoder::decoderForEncoding(int32_t encoding)
{
    for (const EncodingRow& row : kEncodings)
        if (row.encoding == encoding) {
            YSmartPtr<RFBDecoder> made =
                YCast<RFBDecoder>(YClassFactory::sharedFactory()->createInstance(true, row.decoder).get());
            // One zlib class serves five encodings; the mode says which.
            if (RFBDecoderZlib* zlib = YCastPtr<RFBDecoderZlib>(made.get()))
                zlib->setMode(RFBDecoderZlib::modeForEncoding(encoding));
            return made;
        }
    return nullptr;
}

void RFBDecoder::registerDecoder(YClassName name, YClassCreator creator)
{
    YClassFactory::sharedFactory()->registerImplementation(name, kClassName, creator, 1);
}

void* RFBDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult RFBDecoder::decode8(YIntRect)
{
    return kYResultFBUnsupportedColorDepth;
}

YResult RFBDecoder::decode16(YIntRect)
{
    return kYResultFBUnsupportedColorDepth;
}

YResult RFBDecoder::decode32(const RFBPixelFormat&, YIntRect)
{
    return kYResultFBUnsupportedColorDepth;
}

YResult RFBDecoder::setup(RFBNetworkSource* source, YObject* layer)
{
    MHVPFrameBufferLayer* shown = YCastPtr<MHVPFrameBufferLayer>(layer);
    YSmartPtr<RFBFramebuffer> framebuffer = shown ? shown->framebuffer() : nullptr;
    // All checks come before the first assignment, so a refused setup leaves the members as they
    // were.
    if (!source || !framebuffer) return kYResultInvalidArguments;
    source_ = source;
    framebuffer_ = framebuffer;
    layer_ = layer;
    return kYResultOK;
}

YResult RFBDecoder::decode(const RFBPixelFormat& format, YIntRect rect)
{
    // Runs before the dispatch, so the per-size methods reached from here can use the source and
    // the framebuffer without testing them for null.
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    switch (format.bitsPerPixel) {
    case 8:
        return decode8(rect);
    case 16:
        return decode16(rect);
    case 32:
        return decode32(format, rect);
    default:
        return kYResultFBUnsupportedColorDepth;
    }
}

YResult RFBDecoder::fail(const char* file, int32_t line, YResult code)
{
    if (YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", file, line, code, YResultMessage(code));
    return code;
}

YResult RFBDecoder::checkReady(YIntRect rect) const
{
    if (!source_ || !framebuffer_) return kYResultFail;
    // A width or height of 0 passes, because such a rectangle can still have bytes in the stream:
    // decodeRRE reads its header and count whatever the size.
    if (rect.width < 0 || rect.height < 0) return kYResultFBInvalidMessageFormat;
    return kYResultOK;
}

void RFBDecoder::fillPixel(int32_t size, uint32_t pixel, YIntRect rect)
{
    switch (size) {
    case 1:
        framebuffer_->fillRect8(static_cast<uint8_t>(pixel), rect);
        break;
    case 2:
        framebuffer_->fillRect16(static_cast<uint16_t>(pixel), rect);
        break;
    // Every size other than 1 and 2 is taken as 4 bytes, as in loadPixel.
    default:
        framebuffer_->fillRectPixel(pixel, rect);
        break;
    }
}

void RFBDecoder::copyPixels(int32_t size, const uint8_t* pixels, YIntRect rect)
{
    switch (size) {
    case 1:
        framebuffer_->copyPixels8(pixels, rect);
        break;
    case 2:
        framebuffer_->copyPixels16(pixels, rect);
        break;
    default:
        framebuffer_->copyPixels32(pixels, rect);
        break;
    }
}

// Both paths walk the records with forEachHextileSubrect, so cutting and colours agree, and only
// the way of filling differs. A coloured 16-bit record is 4 bytes: the pixel, then for example
// 0x21 and 0x30, meaning x 2, y 1, width 4, height 1. The returned foreground matters to a caller
// that carries it into a later tile.
uint32_t RFBDecoder::drawHextileTile(int32_t size, YIntRect tile, uint32_t background, const uint8_t* records,
                                     uint64_t count, bool coloured, uint32_t foreground)
{
    RFBDirectFill direct(framebuffer_.get(), tile, size);
    // Without direct access to the tile, each fill goes through the framebuffer's own calls.
    if (!direct.ready()) {
        fillPixel(size, background, tile);
        return forEachHextileSubrect(size, tile, records, count, coloured, foreground,
                                     [&](uint32_t pixel, YIntRect part) { fillPixel(size, pixel, part); });
    }
    direct.fill(background, tile);
    return forEachHextileSubrect(size, tile, records, count, coloured, foreground,
                                 [&](uint32_t pixel, YIntRect part) { direct.fill(pixel, part); });
}

YResult RFBDecoder::decodeRRE(int32_t size, YIntRect rect, bool compact, const char* file)
{
    // Sub-rectangles per read: the buffer never grows with the server's count.
    constexpr uint64_t kChunk = 4096;
    uint8_t header[8];
    // The count and one pixel take at most 4 + 4 bytes, which is exactly the header array.
    RFB_DECODER_TRY(file, source_->readExactly(header, 4 + static_cast<uint64_t>(size)));
    uint64_t count = static_cast<uint64_t>(header[0]) << 24 | static_cast<uint64_t>(header[1]) << 16 |
                     static_cast<uint64_t>(header[2]) << 8 | header[3];
    // The background goes down first, since the sub-rectangles are painted over it; with a count
    // of 0 it is the whole picture.
    fillPixel(size, loadPixel(header + 4, size), rect);
    // A record of 16-bit RRE takes 2 + 8 = 10 bytes, one of 8-bit CoRRE 1 + 4 = 5.
    const uint64_t step = static_cast<uint64_t>(size) + (compact ? 4 : 8);
    // A count of 10000 is read as 4096, 4096 and 1808 records, at most 49152 bytes at a time with
    // 12-byte records. If a later read fails, the parts already drawn stay.
    while (count > 0) {
        uint64_t part = count < kChunk ? count : kChunk;
        RFB_DECODER_TRY(file, source_->readIntoBuffer(part * step, true));
        const uint8_t* at = source_->buffer();
        for (uint64_t i = 0; i < part; ++i, at += step) {
            uint32_t pixel = loadPixel(at, size);
            const uint8_t* g = at + size;
            YIntRect sub =
                compact ? YIntRect{g[0], g[1], g[2], g[3]}
                        : YIntRect{g[0] << 8 | g[1], g[2] << 8 | g[3], g[4] << 8 | g[5], g[6] << 8 | g[7]};
            // Record positions are relative to the rectangle. In one at (100, 50) of 32 by 32, a
            // record of x 20, y 4, 30 by 8 becomes (120, 54) and is cut to 12 by 8. The
            // framebuffer's own clipping would not do, as it lets a record spill over neighbouring
            // pixels outside the rectangle.
            sub.x += rect.x;
            sub.y += rect.y;
            sub = YIntRectIntersection(sub, rect);
            if (sub.width > 0 && sub.height > 0) fillPixel(size, pixel, sub);
        }
        count -= part;
    }
    return kYResultOK;
}
