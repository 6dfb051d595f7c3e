#pragma once
// The view selector's pictures, drawn here at 16 by 16 points: "MTViewTableTemplate" (rows
// under a header), "MTViewListTemplate" (rows each with its picture) and "MTViewGridTemplate"
// (four tiles). Templates take the appearance's text colour, light on a dark appearance.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVMainWindowToolbarImages {
public:
    // Null for any other name.
    static YSmartPtr<HVImage> imageNamed(const char* name);
};
