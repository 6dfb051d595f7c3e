#pragma once
// The multi-viewer window's pictures among the program's resources: the grid's images, decoded
// for its scene, and the toolbar's template images, inked with the appearance's text colour.

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <string>

class HVImage;

class HVMVImages {
public:
    // Where the images are read from; the platform helper's resource folder when empty.
    static void setFolder(const std::string& folder);
    static std::string folder();
    // The file of the folder decoded into a bitmap of the format, or null; a failure is logged
    // with the tag and the step that failed ("loadImage(%s) failed in ...").
    static YSmartPtr<YBitmap> loadBitmap(const std::string& fileName, YBitmapPixelFormat format, const char* logTag);
    // The template image "<name>.png" inked for the current appearance, or null.
    static YSmartPtr<HVImage> templateImage(const char* name);
};
