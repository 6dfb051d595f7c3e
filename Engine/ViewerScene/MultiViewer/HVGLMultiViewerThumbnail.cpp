/*
 * Makes and refreshes a reduced copy of a layer's framebuffer. The drawing thread records a factor
 * and asks whether a pass is due; the pass then either rescales just the changed area into the
 * present picture, makes a new picture, or gives the layer its framebuffer back. Locks are taken
 * in the order layer, framebuffer, picture, and mutex_ is held only for short reads and writes of
 * the shared fields, never while waiting for one of the others.
 */
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerThumbnail.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const YClassName HVGLMultiViewerThumbnail::kClassName = "HVGLMultiViewerThumbnail";

namespace {

bool thumbnailHasArea(YIntRect rect)
{
    return rect.width > 0 && rect.height > 0;
}

// The first and the end of the picture's columns (or rows) whose nearest framebuffer column lies
// in [from, to) of a content `in` long, for a picture `out` long; one more on each side keeps the
// rounding of the mapping inside.
int64_t thumbnailFirst(int64_t from, int64_t out, int64_t in)
{
    // For 1280 columns scaled to 371, a change of column 640 alone gives 640 * 371 / 1280 - 1 =
    // 184 here and an end of 187 below, so columns 184 to 186 are rewritten; column 185 is the one
    // that samples 640.
    return std::max<int64_t>(0, from * out / in - 1);
}
int64_t thumbnailEnd(int64_t to, int64_t out, int64_t in)
{
    return std::min<int64_t>(out, (to * out + in - 1) / in + 1);
}
// The framebuffer column (or row) nearest to the centre of picture column i.
int64_t thumbnailSource(int64_t i, int64_t out, int64_t in)
{
    // The centre (i + 0.5) * in / out in whole numbers. From 8 columns to 4, columns 0 to 3 read
    // 1, 3, 5 and 7; since 2 * i + 1 stays below 2 * out, the result stays below in.
    return (2 * i + 1) * in / (2 * out);
}

// The pixel size is a template argument so that each memcpy has a constant length.
template <size_t Bytes>
void thumbnailCopyRow(uint8_t* to, const uint8_t* from, const std::vector<int64_t>& offsets)
{
    for (int64_t offset : offsets) {
        std::memcpy(to, from + offset, Bytes);
        to += Bytes;
    }
}

struct ThumbnailLayerGuard {
    explicit ThumbnailLayerGuard(HVGLLayer* layer) : layer(layer) { layer->lockLayer(); }
    ~ThumbnailLayerGuard() { layer->unlockLayer(); }
    HVGLLayer* layer;
};

} // namespace

HVGLMultiViewerThumbnail::HVGLMultiViewerThumbnail(HVGLFrameBufferLayer* layer)
    : layer_(layer), framebuffer_(layer ? layer->framebuffer() : nullptr)
{
}

YSmartPtr<RFBFramebuffer> HVGLMultiViewerThumbnail::picture() const
{
    return layer_ ? layer_->picture() : nullptr;
}

void HVGLMultiViewerThumbnail::setFactor(double factor)
{
    std::lock_guard<std::mutex> guard(mutex_);
    factor_ = factor;
}

bool HVGLMultiViewerThumbnail::keepsLocked(double factor) const
{
    // A built factor of 0 means there is no picture, so no factor is kept. A picture made for 0.2
    // serves factors from about 0.194 to 0.206.
    return builtFactor_ > 0 && factor <= builtFactor_ * kGrowthKept && factor >= builtFactor_ * kShrinkKept;
}

bool HVGLMultiViewerThumbnail::takePassDue()
{
    // The framebuffer's lock before this one's, never inside it: a pass takes them in that order.
    const bool changed = framebuffer_ && framebuffer_->hasDirtyRect();
    const bool complete = framebuffer_ && framebuffer_->isComplete();
    std::lock_guard<std::mutex> guard(mutex_);
    if (detached_ || queued_ || !complete) return false;
    // Above the limit the only work left is removing a picture; at or below it, a missing or
    // outgrown picture or changed pixels call for a pass.
    const bool due = factor_ > kLargestFactor ? builtFactor_ > 0 : (!keepsLocked(factor_) || changed);
    // Further calls answer false until runPass clears this, so a thumbnail has one pass
    // outstanding at a time.
    queued_ = due;
    return due;
}

void HVGLMultiViewerThumbnail::detach()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (detached_) return;
        // Set before waiting for the layer, so that a pass still waiting for it gives up. mutex_
        // is released first because runPass takes it while holding the layer; keeping it here
        // could deadlock.
        detached_ = true;
    }
    if (!layer_) return;
    ThumbnailLayerGuard layer(layer_.get());
    if (picture_) showFramebuffer();
}

void HVGLMultiViewerThumbnail::runPass()
{
    double factor = 1.0;
    bool detached = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        factor = factor_;
        detached = detached_;
    }
    if (!detached && layer_ && framebuffer_) {
        ThumbnailLayerGuard layer(layer_.get());
        std::unique_lock<std::mutex> guard(mutex_);
        // Detached while this pass waited for the layer: the layer is no longer this one's.
        detached = detached_;
        // passUnderLayer and what it calls lock mutex_ again, and std::mutex cannot be locked
        // twice by one thread.
        guard.unlock();
        if (!detached) passUnderLayer(factor);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    // Cleared even when the pass did nothing, so that a later takePassDue can find the work again.
    queued_ = false;
}

void HVGLMultiViewerThumbnail::passUnderLayer(double factor)
{
    if (factor > kLargestFactor) {
        if (picture_) showFramebuffer();
        return;
    }
    std::lock_guard<YMutexInline> pixels(framebuffer_->lock());
    // Asked again under the lock, as the framebuffer may have changed since the pass was found
    // due. Leaving here keeps its dirty rectangle for a later pass.
    if (!framebuffer_->isComplete()) return;
    const YIntSize size = framebuffer_->size();
    const YIntRect content = YIntRectIntersection(layer_->contentRect(), {0, 0, size.width, size.height});
    if (!thumbnailHasArea(content)) return;
    bool kept = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        kept = keepsLocked(factor);
    }
    // A partial update is right only if the old pixels still map to the same places, so a new
    // content rectangle, size, format or factor out of range needs a whole new picture.
    if (!picture_ || !kept || content != builtContent_ || size != builtSize_ ||
        framebuffer_->pixelFormat() != builtFormat_) {
        makePicture(framebuffer_.get(), content, factor);
        return;
    }
    const YIntRect changed = framebuffer_->takeDirtyRect();
    std::lock_guard<YMutexInline> picturePixels(picture_->lock());
    const YIntRect written = scale(framebuffer_.get(), content, changed, picture_.get());
    // A change outside the content writes nothing, and then no upload is asked for.
    if (thumbnailHasArea(written)) picture_->addDirtyRect(written);
}

void HVGLMultiViewerThumbnail::makePicture(RFBFramebuffer* framebuffer, YIntRect content, double factor)
{
    // The whole content is scaled below, which covers the pending change; left in place, it would
    // make another pass due for nothing.
    framebuffer->takeDirtyRect();
    YSmartPtr<RFBFramebuffer> picture = YMake<RFBFramebuffer>(0);
    const int32_t format = framebuffer->pixelFormat();
    picture->setInternalFormat(YBitmapPixelFormat(format));
    // Rounded up, and at least one pixel: 1920 x 1080 at 0.15625 is 300 x 168.75, which gives 300
    // x 169.
    const int64_t width = std::max<int64_t>(1, int64_t(std::ceil(double(content.width) * factor)));
    const int64_t height = std::max<int64_t>(1, int64_t(std::ceil(double(content.height) * factor)));
    if (picture->setPhysicalSize(width, height) < 0) return;
    scale(framebuffer, content, content, picture.get());
    picture->setComplete(true);
    picture->addDirtyRect({0, 0, width, height});
    picture_ = picture;
    builtContent_ = content;
    builtSize_ = framebuffer->size();
    builtFormat_ = format;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Only this built value needs mutex_, because takePassDue reads it on the drawing thread.
        builtFactor_ = factor;
    }
    // Handed over last, once the picture is filled and marked complete.
    layer_->setPicture(picture_.get());
}

void HVGLMultiViewerThumbnail::showFramebuffer()
{
    layer_->setPicture(nullptr);
    picture_ = nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    // Back to "no picture", so a factor at or below the limit makes a pass due again.
    builtFactor_ = 0;
}

YIntRect HVGLMultiViewerThumbnail::scale(RFBFramebuffer* framebuffer, YIntRect content, YIntRect changed,
                                         RFBFramebuffer* picture)
{
    YSmartPtr<YBitmap> from = framebuffer ? framebuffer->bitmap() : nullptr;
    YSmartPtr<YBitmap> to = picture ? picture->bitmap() : nullptr;
    // Pixels are copied as raw bytes without conversion, so both sides need the same pixel size.
    if (!from || !to || from->bytesPerPixel() != to->bytesPerPixel()) return {};
    const YIntSize in = from->size(), out = to->size();
    content = YIntRectIntersection(content, {0, 0, in.width, in.height});
    const YIntRect region = YIntRectIntersection(changed, content);
    // Also keeps the divisions by the content's size and the picture's size below from dividing by
    // zero.
    if (!thumbnailHasArea(content) || !thumbnailHasArea(region) || out.width <= 0 || out.height <= 0)
        return {};
    const int64_t x0 = thumbnailFirst(region.x - content.x, out.width, content.width);
    const int64_t x1 = thumbnailEnd(region.x + region.width - content.x, out.width, content.width);
    const int64_t y0 = thumbnailFirst(region.y - content.y, out.height, content.height);
    const int64_t y1 = thumbnailEnd(region.y + region.height - content.y, out.height, content.height);
    const int64_t bytes = from->bytesPerPixel();
    // Every row samples the same columns, so their byte offsets are worked out once.
    std::vector<int64_t> offsets;
    offsets.reserve(size_t(x1 - x0));
    for (int64_t x = x0; x < x1; ++x)
        offsets.push_back((content.x + thumbnailSource(x, out.width, content.width)) * bytes);
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* source = from->pixelsOfRow(content.y + thumbnailSource(y, out.height, content.height));
        uint8_t* target = to->pixelsOfRow(y) + x0 * bytes;
        switch (bytes) {
        case 4:
            thumbnailCopyRow<4>(target, source, offsets);
            break;
        case 2:
            thumbnailCopyRow<2>(target, source, offsets);
            break;
        case 1:
            thumbnailCopyRow<1>(target, source, offsets);
            break;
        // Other pixel sizes take the same copy with a length known only at run time.
        default:
            for (int64_t offset : offsets) {
                std::memcpy(target, source + offset, size_t(bytes));
                target += bytes;
            }
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
