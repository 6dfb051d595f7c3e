#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVImages.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cstdlib>

namespace {

std::string& chosenFolder()
{
    static std::string folder;
    return folder;
}

} // namespace

void HVMVImages::setFolder(const std::string& folder) { chosenFolder() = folder; }

std::string HVMVImages::folder()
{
    if (!chosenFolder().empty()) return chosenFolder();
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (auto* linux = YCastPtr<HVPlatformHelperLinux>(helper.get())) return linux->resourceFolder();
    const char* env = std::getenv("HALVANE_RESOURCES");
    return env ? env : "";
}

YSmartPtr<YBitmap> HVMVImages::loadBitmap(const std::string& fileName, YBitmapPixelFormat format, const char* logTag)
{
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(format);
    if (!bitmap) {
        YLog(logTag, nullptr, kYLogLevelDebug, "loadImage(%s) failed in bitmapWithFormat().", fileName.c_str());
        return nullptr;
    }
    const std::string from = folder();
    YSmartPtr<YData> data = from.empty() ? nullptr : YData::dataWithContentsOfFile(YStr((from + "/" + fileName).c_str()).get());
    if (!data) {
        YLog(logTag, nullptr, kYLogLevelDebug, "loadImage(%s) failed in dataWithContentsOfFile().", fileName.c_str());
        return nullptr;
    }
    if (YImageDecoder::decodeImage(data.get(), bitmap.get()) != 0) {
        YLog(logTag, nullptr, kYLogLevelDebug, "loadImage(%s) failed in decodeImage().", fileName.c_str());
        return nullptr;
    }
    return bitmap;
}

YSmartPtr<HVImage> HVMVImages::templateImage(const char* name)
{
    YSmartPtr<YBitmap> shape = loadBitmap(std::string(name) + ".png", kYBitmapFormatBGRA32, "MVToolbar");
    return HVIconCanvas::templateImage(name, shape.get());
}
