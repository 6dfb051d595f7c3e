#pragma once
// The pointer images an HVP session shows before the agent sends one: a PNG arrow for a macOS
// agent (hot spot (3, 5)) and one for a Windows agent (hot spot (3, 6)), both 48 by 48 pixels
// at scale 2.0.

#include "RizuDuvadudova/YData.h"

class HVRemoteConnectionHVPCursors {
public:
    static YSmartPtr<YData> arrowPNG(bool macOS);

    HVRemoteConnectionHVPCursors() = delete;
};
