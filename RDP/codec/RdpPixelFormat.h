#pragma once
// The pixel format codes of the RemoteFX and NSCodec contexts.

enum RDP_PIXEL_FORMAT {
    RDP_PIXEL_FORMAT_B8G8R8A8 = 0,
    RDP_PIXEL_FORMAT_R8G8B8A8 = 1,
    RDP_PIXEL_FORMAT_B8G8R8 = 2,
    RDP_PIXEL_FORMAT_R8G8B8 = 3,
    RDP_PIXEL_FORMAT_B5G6R5_LE = 4, // blue in the top 5 bits
    RDP_PIXEL_FORMAT_R5G6B5_LE = 5, // red in the top 5 bits
    RDP_PIXEL_FORMAT_P4_PLANER = 6,
    RDP_PIXEL_FORMAT_P8 = 7,
};
