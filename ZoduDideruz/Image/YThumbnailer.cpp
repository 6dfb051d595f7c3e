/*
 * Scales a bitmap, or a rectangle of it, and returns the result as encoded image data.
 * thumbnailOfBitmap passes the full area to thumbnailOfBitmapRect, which checks the sizes, makes
 * or reuses the cached bitmap, lets draw size and paint it, and then gives it to the encoder. The
 * pixels stay in the cached bitmap afterwards, so a later call may paint over what thumbnailBitmap
 * returned before.
 */
#include "ZoduDideruz/Image/YThumbnailer.h"

#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

const YClassName YThumbnailer::kClassName = "YThumbnailer";

YSmartPtr<YThumbnailer> YThumbnailer::thumbnailerWithSize(int64_t width, int64_t height, YImageEncoder* encoder)
{
    return YMake<YThumbnailer>(width, height, encoder);
}

YThumbnailer::YThumbnailer(int64_t width, int64_t height, YImageEncoder* encoder)
    : encoder_(encoder), width_(width), height_(height)
{
}

YThumbnailer::~YThumbnailer() = default;

void* YThumbnailer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Cross-multiplying compares the proportions without losing a fraction to division. For 200 x 100
// in a 100 x 100 box, 100 * 100 < 200 * 100, so the width fills the box and the height is 100 *
// 100 / 200 = 50. Equal proportions take the last line and give the whole box.
YIntSize YThumbnailer::fitSize(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight)
{
    if (width <= 0 || height <= 0) return YIntSize{};
    if (height * boxWidth < width * boxHeight) return YIntSize{boxWidth, height * boxWidth / width};
    return YIntSize{width * boxHeight / height, boxHeight};
}

YSmartPtr<YMutableData> YThumbnailer::thumbnailOfBitmap(YBitmap* bitmap, int32_t mode, uint32_t color)
{
    if (!bitmap) return nullptr;
    YIntSize size = bitmap->size();
    return thumbnailOfBitmapRect(bitmap, mode, color, YIntRect{0, 0, size.width, size.height});
}

YSmartPtr<YMutableData> YThumbnailer::thumbnailOfBitmapRect(YBitmap* bitmap, int32_t mode, uint32_t color,
                                                            YIntRect rect)
{
    // These checks come before the beginDrawing calls, so a refused request has nothing to undo.
    if (!bitmap || !encoder_ || !bitmap->pixels()) return nullptr;
    YIntSize source = bitmap->size();
    // Every size below divides: empty ones, or a rectangle reaching outside the source, give none.
    if (width_ <= 0 || height_ <= 0 || source.width <= 0 || source.height <= 0 || rect.width <= 0 ||
        rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > source.width ||
        rect.y + rect.height > source.height || width_ > 32767 || height_ > 32767)
        return nullptr;
    // The thumbnail shares the source's pixel format. A reused bitmap still has its previous size
    // here, until draw sets the new one.
    if (!thumbnail_ || thumbnail_->pixelFormat() != bitmap->pixelFormat())
        thumbnail_ = YBitmapGeneric::bitmapWithFormat(bitmap->pixelFormat());
    bitmap->beginDrawing();
    thumbnail_->beginDrawing();
    draw(bitmap, mode, color, rect);
    YSmartPtr<YMutableData> data = YMutableData::data();
    // Without pixels in the thumbnail the encoder is not called and the result counts as a
    // failure, yet both endDrawing calls still run.
    YResult result = thumbnail_->pixels() ? encoder_->encodeBitmap(thumbnail_.get(), data.get()) : kYResultFail;
    thumbnail_->endDrawing();
    bitmap->endDrawing();
    return result == kYResultOK ? data : nullptr;
}

void YThumbnailer::draw(YBitmap* source, int32_t mode, uint32_t color, YIntRect rect)
{
    int64_t W = width_, H = height_;
    int64_t pw = rect.width, ph = rect.height;
    YIntSize size = source->size();
    int64_t SW = size.width, SH = size.height;
    // The canvas is made before the thumbnail gets its new size, so each mode binds the bitmap
    // again once setSize has succeeded.
    YBitmapCanvas canvas(thumbnail_.get());
    switch (mode) {
    case 3: {
        YIntSize fit = H * pw > W * ph ? YIntSize{W, W * ph / pw} : YIntSize{H * pw / ph, H};
        if (thumbnail_->setSize(fit.width, fit.height) != kYResultOK) return;
        canvas.setBitmap(thumbnail_.get());
        canvas.drawBitmapRect(source, rect, YIntRect{0, 0, fit.width, fit.height});
        return;
    }
    case 2:
        if (thumbnail_->setSize(W, H) != kYResultOK) return;
        canvas.setBitmap(thumbnail_.get());
        canvas.drawBitmapRect(source, rect, YIntRect{0, 0, W, H});
        return;
    case 0: {
        if (thumbnail_->setSize(W, H) != kYResultOK) return;
        canvas.setBitmap(thumbnail_.get());
        float a = static_cast<float>(SW) / static_cast<float>(SH);
        float b = static_cast<float>(W) / static_cast<float>(H);
        YIntRect crop;
        // A 200 x 100 source and a 100 x 100 box give a = 2 and b = 1, so cw = 100 and the crop
        // starts at column (200 - 100) / 2 = 50.
        if (a > b) {
            int64_t cw = static_cast<int64_t>(b * static_cast<float>(ph));
            crop = YIntRect{(pw - cw) / 2, 0, cw, ph};
        } else {
            int64_t ch = static_cast<int64_t>(static_cast<float>(pw) / b);
            crop = YIntRect{0, (ph - ch) / 2, pw, ch};
        }
        // The crop is measured from the bitmap's origin; it stays inside the source.
        if (crop.width <= 0 || crop.height <= 0 || crop.x + crop.width > SW || crop.y + crop.height > SH) return;
        canvas.drawBitmapRect(source, crop, YIntRect{0, 0, W, H});
        return;
    }
    default: {
        if (thumbnail_->setSize(W, H) != kYResultOK) return;
        canvas.setBitmap(thumbnail_.get());
        int64_t fw, fh;
        if (H * SW > W * SH) {
            fw = W;
            fh = W * SH / SW;
        } else {
            fw = H * SW / SH;
            fh = H;
        }
        int64_t offX = (W - fw) / 2, offY = (H - fh) / 2;
        // For 200 x 100 in 100 x 100, fh is 50 and offY 25, so the bars cover rows 0 to 24 and 75
        // to 99. The second bar takes all that remains, so an odd remainder leaves no gap.
        if (SW * H > SH * W) {
            canvas.fillRect32(color, YIntRect{0, 0, W, offY});
            canvas.fillRect32(color, YIntRect{0, offY + fh, W, H - offY - fh});
        } else {
            canvas.fillRect32(color, YIntRect{0, 0, offX, H});
            canvas.fillRect32(color, YIntRect{offX + fw, 0, W - offX - fw, H});
        }
        canvas.drawBitmapRect(source, rect, YIntRect{offX, offY, fw, fh});
        return;
    }
    }
}
