/*
 * Swaps the remote cursor as a unit; the pointer position stays untouched.
 */
#include "Engine/RemoteConnection/HVRemoteConnectionCursor.h"

void HVRemoteConnectionCursor::setCursor(YBitmap* image, YIntPoint hotspot, double scale)
{
    image_ = image;
    hotspot_ = hotspot;
    scale_ = scale;
}
