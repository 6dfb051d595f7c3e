#pragma once
// The sidebar's pictures, drawn here: the template images of its items and rows
// ("SBQuickConnectTemplate", "SBNearbyTemplate", "SBGroupTemplate", "SBAllComputersTemplate",
// "SBBonjourTemplate", "SBNetworkRangeTemplate", "SBMaskTemplate", "SBHVCloudTemplate") as opaque
// shapes on a transparent ground at 14 by 14 points, and the cloud item's coloured "SBCloud" at
// 16 by 16. A template shows in the text colour of the moment through `tinted`.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVSidebarImages {
public:
    // Null for any other name.
    static YSmartPtr<HVImage> imageNamed(const char* name);
    // A copy whose opaque pixels take the colour (source-atop): each keeps its own coverage.
    static YSmartPtr<HVImage> tinted(const HVImage* image, HVColorValue color);
};
