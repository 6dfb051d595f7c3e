/*
 * Turns a path into the PNG bytes of its icon. Content type and pixel size form a key; a hit in
 * the store is returned at once, a miss is drawn from the theme files and then stored. The theme
 * chain is taken once, when the renderer is built, so a later change of the user's theme reaches
 * only renderers made after it. The mutex guards the store and is not held while an icon is drawn.
 */
#include "ZoduDideruz/FileIcons/Platform/Linux/YFileIconRendererLinux.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/FileIcons/Platform/Linux/YContentTypeLinux.h"
#include "ZoduDideruz/FileIcons/Platform/Linux/YIconThemeLinux.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The file's bytes, or null when it cannot be read or is too large for an icon.
YSmartPtr<YData> iconRendererReadFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked before the chunk is appended, so the buffer never holds more than the limit; a
        // file of exactly 16 MiB still passes.
        if (bytes.size() + got > static_cast<size_t>(YFileIconRendererLinux::kMaxFileBytes)) {
            std::fclose(file);
            return nullptr;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    if (bytes.empty()) return nullptr;
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// The picture of the first file that decodes.
YSmartPtr<YBitmapGeneric> iconRendererDecodeFirst(const std::vector<std::string>& files)
{
    for (const std::string& path : files) {
        YSmartPtr<YData> data = iconRendererReadFile(path);
        if (!data) continue;
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        if (YImageDecoder::decodeImage(data.get(), bitmap.get()) != kYResultOK) continue;
        if (bitmap->size().width > 0 && bitmap->size().height > 0) return bitmap;
    }
    return nullptr;
}

// The whole icon is stretched over the whole target, so proportions are not kept: a 32 x 32 icon
// asked for at 64 x 48 comes out wider than high.
YSmartPtr<YData> iconRendererEncodeAtSize(const YBitmapGeneric* icon, int width, int height)
{
    const YBitmap* picture = icon;
    // Declared outside the block because picture points to it until the encoding is done.
    YSmartPtr<YBitmapGeneric> scaled;
    if (icon->size().width != width || icon->size().height != height) {
        scaled = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        if (scaled->setSize(width, height) != kYResultOK) return nullptr;
        YBitmapCanvas canvas(scaled.get());
        canvas.scaleBitmap32(icon, YMakeIntRect(0, 0, icon->size().width, icon->size().height),
                             YMakeIntRect(0, 0, width, height));
        picture = scaled.get();
    }
    YSmartPtr<YMutableData> png = YMutableData::data();
    if (YImageEncoder::encodeBitmap(picture, png.get(), kYImageTypePNG) != kYResultOK || png->length() == 0)
        return nullptr;
    return png;
}

} // namespace

YFileIconRendererLinux::YFileIconRendererLinux() : themes_(YIconThemeLinux::current()) {}

YFileIconRendererLinux::~YFileIconRendererLinux() = default;

std::pair<int, int> YFileIconRendererLinux::pixelSize(double width, double height)
{
    // Written as !(x > 0) so that NaN is caught too. One bad side discards both: 64 x 0 gives 32 x
    // 32.
    if (!(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return {kOwnSize, kOwnSize};
    // 0.4 rounds to 0 and is raised to 1; 5000 becomes 1024. Clamping before the cast keeps huge
    // values from overflowing the int.
    auto side = [](double points) { return static_cast<int>(std::clamp(std::round(points), 1.0, double(kMaxSize))); };
    return {side(width), side(height)};
}

YSmartPtr<YData> YFileIconRendererLinux::iconData(const char* path, double width, double height)
{
    const std::string contentType = YContentTypeLinux::contentTypeOfPath(path);
    if (contentType.empty()) return nullptr;
    const auto [pixelsWide, pixelsHigh] = pixelSize(width, height);
    const auto key = std::make_tuple(contentType, pixelsWide, pixelsHigh);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = rendered_.find(key);
        if (found != rendered_.end()) return found->second;
    }
    YSmartPtr<YData> data = render(contentType, pixelsWide, pixelsHigh);
    // A null result is stored as well, so a type that could not be drawn is not tried again at
    // this size.
    std::lock_guard<std::mutex> lock(mutex_);
    // Two threads may have drawn the same icon; the first stored stays, so the bytes agree.
    auto stored = rendered_.emplace(key, data);
    return stored.first->second;
}

YSmartPtr<YData> YFileIconRendererLinux::render(const std::string& contentType, int width, int height) const
{
    // A theme folder has a single size, so the longer side decides: 64 x 48 looks for 64.
    const int lookupSize = std::max(width, height);
    std::vector<std::string> files =
        themes_->candidateFiles(YContentTypeLinux::iconNamesForContentType(contentType), lookupSize);
    // Appended after the type's own candidates, so the generic icon is reached only when none of
    // those decodes.
    for (const std::string& generic : themes_->candidateFiles({kGenericIconName}, lookupSize)) files.push_back(generic);
    YSmartPtr<YBitmapGeneric> icon = iconRendererDecodeFirst(files);
    if (!icon) return nullptr;
    return iconRendererEncodeAtSize(icon.get(), width, height);
}
