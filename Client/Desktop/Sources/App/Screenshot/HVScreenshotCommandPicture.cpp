#include "HVScreenshotCommandPicture.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "RizuDuvadudova/YError.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// One colour of 8.8 fixed point, rounded and clamped.
uint8_t hvpVideoChannel(int32_t value)
{
    return static_cast<uint8_t>(std::clamp((value + 128) >> 8, 0, 255));
}

// BT.601 in studio range, the coding of an H.264 stream that states no colour description.
void hvpVideoPixel(int32_t luma, int32_t cb, int32_t cr, uint8_t* rgba)
{
    const int32_t y = 298 * (luma - 16);
    cb -= 128;
    cr -= 128;
    rgba[0] = hvpVideoChannel(y + 409 * cr);
    rgba[1] = hvpVideoChannel(y - 100 * cb - 208 * cr);
    rgba[2] = hvpVideoChannel(y + 516 * cb);
    rgba[3] = 0xFF;
}

// A picture whose planes the info checked against its bytes, as RGBA rows; each chroma sample
// serves the pixels it covers.
void hvpVideoRows(const YGLVideoSpriteVideoInfo& info, const uint8_t* bytes, uint8_t* out)
{
    for (int64_t row = 0; row < info.height; ++row, out += info.width * 4) {
        if (info.format == YGLVideoSpriteVideoInfo::kPacked422) {
            // Cb Y0 Cr Y1 for each pair of pixels.
            const uint8_t* line = bytes + info.offset0 + row * info.pitch0;
            for (int64_t x = 0; x < info.width; ++x) {
                const uint8_t* pair = line + (x / 2) * 4;
                hvpVideoPixel(pair[1 + 2 * (x % 2)], pair[0], pair[2], out + x * 4);
            }
            continue;
        }
        // A last odd row or column has no chroma of its own: it takes its neighbour's.
        const uint8_t* luma = bytes + info.offset0 + row * info.pitch0;
        const int64_t chromaRow = std::min(row / 2, info.chromaHeight() - 1);
        const uint8_t* chroma = bytes + info.offset1 + chromaRow * info.pitch1 * 2;
        for (int64_t x = 0; x < info.width; ++x) {
            const uint8_t* pair = chroma + std::min(x / 2, info.chromaWidth() - 1) * 2;
            hvpVideoPixel(luma[x], pair[0], pair[1], out + x * 4);
        }
    }
}

} // namespace

HVScreenshotCommandPicture::HVScreenshotCommandPicture(std::string outputPath)
    : outputPath_(std::move(outputPath))
{
    // umask can only be read by setting it: done before the session's threads exist.
    fileModeMask_ = ::umask(022);
    ::umask(fileModeMask_);
}

HVScreenshotCommandPicture::~HVScreenshotCommandPicture() = default;

void HVScreenshotCommandPicture::setRenderer(YObject* renderer)
{
    renderer_ = renderer;
}

void HVScreenshotCommandPicture::setTakesVideo(bool takesVideo)
{
    takesVideo_ = takesVideo;
}

YIntSize HVScreenshotCommandPicture::screenSize() const
{
    YIntSize size{};
    if (YSmartPtr<HVGLFrameBufferLayer> layer = pictureLayer()) {
        layer->lock();
        YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
        if (YBitmap* bitmap = framebuffer ? framebuffer->bitmap() : nullptr) size = bitmap->size();
        layer->unlock();
    }
    return size;
}

YSmartPtr<HVGLFrameBufferLayer> HVScreenshotCommandPicture::pictureLayer() const
{
    // Every protocol's session adds the layer of its framebuffer to the renderer it is given.
    HVGLRenderer* renderer = YCastPtr<HVGLRenderer>(renderer_.get());
    for (int64_t i = 0; renderer && i < renderer->layerCount(); ++i)
        if (YSmartPtr<HVGLFrameBufferLayer> layer =
                YCast<HVGLFrameBufferLayer>(renderer->layerAtIndex(i).get()))
            return layer;
    return nullptr;
}

int HVScreenshotCommandPicture::encodePicture(int fd, YResult* written) const
{
    YSmartPtr<HVGLFrameBufferLayer> layer = pictureLayer();
    std::vector<uint8_t> rows;
    YPNGWriter::Pixels pixels;
    if (!layer) {
        if (!takesVideo_ || !videoPicture(&rows, &pixels)) return 0;
        *written = YPNGWriter::writeOpaque(pixels, fd);
        return *written < 0 ? -1 : 1;
    }
    // Encoded from the screen itself under the layer's lock: a copy of a large screen would
    // double what the job holds. The rows are read as the source lays them out, in the format it
    // names; a source whose pixel size is not its format's gives no picture rather than one read
    // past its end.
    int result = 0;
    layer->lock();
    YSmartPtr<RFBFramebuffer> framebuffer = layer->framebuffer();
    YBitmap* source = framebuffer ? framebuffer->bitmap() : nullptr;
    if (source && source->pixels() && source->size().width > 0 && source->size().height > 0 &&
        YBitmapIsKnownFormat(source->pixelFormat()) &&
        source->bytesPerPixel() == YBitmapBytesPerPixel(source->pixelFormat()) &&
        source->bytesPerRow() >= source->size().width * source->bytesPerPixel()) {
        pixels.width = source->size().width;
        pixels.height = source->size().height;
        pixels.format = source->pixelFormat();
        pixels.bytes = source->pixelsOfRow(0);
        pixels.bytesPerRow = source->bytesPerRow();
        // Rows that do not follow each other in memory (a flipped bitmap) are copied in order.
        if (pixels.height > 1 && source->pixelsOfRow(1) != pixels.bytes + pixels.bytesPerRow) {
            pixels.bytesPerRow = pixels.width * source->bytesPerPixel();
            rows.resize(static_cast<size_t>(pixels.bytesPerRow * pixels.height));
            for (int64_t y = 0; y < pixels.height; ++y)
                std::memcpy(rows.data() + y * pixels.bytesPerRow, source->pixelsOfRow(y),
                            static_cast<size_t>(pixels.bytesPerRow));
            pixels.bytes = rows.data();
        }
        *written = YPNGWriter::writeOpaque(pixels, fd);
        result = *written < 0 ? -1 : 1;
    }
    layer->unlock();
    return result;
}

std::string HVScreenshotCommandPicture::write() const
{
    // Encoded straight into a file beside the target, which is renamed over it, so the job holds
    // no second copy of a large screen, and a failure never leaves half a file or loses the one
    // that was there. The failing call's errno tells the reason best.
    // Until the picture is encoded, a failure is the file's.
    int encoded = 1;
    YResult written = kYResultOK;
    errno = 0;
    const YResult result = YFileReplacement::replaceWriting(
        outputPath_,
        [&](int fd) {
            encoded = encodePicture(fd, &written);
            return encoded > 0 ? kYResultOK : kYResultFail;
        },
        ".halvane-screenshot-", 0666u & ~fileModeMask_);
    if (result == kYResultOK) return "";
    const int error = errno;
    if (encoded == 0) return "the session has no picture";
    if (encoded < 0 && written == kYResultFail) return "the picture could not be encoded as PNG";
    return "cannot write \"" + outputPath_ +
           "\": " + (error ? std::strerror(error) : YResultMessage(written < 0 ? written : result));
}

bool HVScreenshotCommandPicture::videoPicture(std::vector<uint8_t>* rows, YPNGWriter::Pixels* pixels) const
{
    HVGLRenderer* renderer = YCastPtr<HVGLRenderer>(renderer_.get());
    YSmartPtr<YMediaSample> sample;
    for (int64_t i = 0; renderer && !sample && i < renderer->layerCount(); ++i)
        if (YSmartPtr<HVGLVideoLayer> video = YCast<HVGLVideoLayer>(renderer->layerAtIndex(i).get()))
            sample = video->latestSample();
    // The layout comes from the sample's type, which a decoder or the agent set: checked against
    // the bytes before any of them is read.
    YGLVideoSpriteVideoInfo info;
    if (!sample || !YGLVideoSpriteVideoInfo::fromSample(sample.get(), info)) return false;
    rows->resize(static_cast<size_t>(info.width * info.height * 4));
    hvpVideoRows(info, sample->buffer()->bytes(), rows->data());
    pixels->bytes = rows->data();
    pixels->width = info.width;
    pixels->height = info.height;
    pixels->bytesPerRow = info.width * 4;
    pixels->format = kYBitmapFormatRGBA32;
    return true;
}
