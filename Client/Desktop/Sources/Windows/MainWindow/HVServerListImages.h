#pragma once
// The pictures of the server list, drawn here in code: the placeholder thumbnails of the remote
// systems ("SLPreviewMac", "SLPreviewLinux", "SLPreviewWin", "SLPreviewDefault"), the online dot
// "SLOnlineLarge", the star "SLStarLargeTemplate", the gear "SLGearTemplate", the cloud mark
// "SLCloudTemplate" and the empty list's "welcome_splash". Template pictures are drawn in the
// colour given (the tint); the others keep their own colours.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class YData;

class HVServerListImages {
public:
    // Null for a name of no picture here.
    static YSmartPtr<HVImage> imageNamed(const char* name, HVColorValue tint = HVColorValue{0.23, 0.23, 0.23, 1});
    // The picture the data holds (PNG, JPEG, ...), one point per pixel; null when it holds none.
    static YSmartPtr<HVImage> imageWithData(const YData* data);
};
