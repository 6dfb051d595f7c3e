#pragma once
// The icon of a path as PNG data: the path's content type (YContentTypeLinux), its icon names
// looked up in the icon theme chain (YIconThemeLinux), the first of their PNG files that decodes,
// else the generic file icon, scaled to the size with the bitmap code and encoded again. The
// icon's own size is 32 x 32. Rendered icons are kept per content type and size, so every file
// of one kind gives the same data object; the renderer guards that store itself.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "RizuDuvadudova/YObject.h"

class YData;
class YIconThemeLinux;

class YFileIconRendererLinux {
public:
    static constexpr int kOwnSize = 32;
    // Larger requests are drawn at this many pixels a side.
    static constexpr int kMaxSize = 1024;
    // Icon files larger than this are not read.
    static constexpr long kMaxFileBytes = 16L << 20;
    static constexpr const char* kGenericIconName = "application-x-generic";

    YFileIconRendererLinux();
    ~YFileIconRendererLinux();

    // Null when the path does not exist or no icon could be drawn. A width or height of 0 or
    // less (or not finite) means the icon's own size.
    YSmartPtr<YData> iconData(const char* path, double width, double height);
    // The pixel size a request draws at.
    static std::pair<int, int> pixelSize(double width, double height);

private:
    YSmartPtr<YData> render(const std::string& contentType, int width, int height) const;

    std::shared_ptr<const YIconThemeLinux> themes_;
    std::mutex mutex_;
    std::map<std::tuple<std::string, int, int>, YSmartPtr<YData>> rendered_;
};
