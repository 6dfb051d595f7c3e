/*
 * Centres a window on the first screen the toolkit lists, keeping its size.
 */
#include "Client/Desktop/Sources/FileManager/Window/HVFXWindowPlacement.h"

#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/HVUIWindow.h"

void HVFXWindowPlacement::center(HVUIWindow* window)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!window || !backend) return;
    const HVScreenGeometry geometry = backend->screens();
    if (geometry.screens().empty()) return;
    const YRect visible = geometry.screens().front().visibleFrame;
    const YRect frame = window->frame();
    // In a visible frame of 1440 by 875 at (0, 25), an 800 by 600 window goes to x = 320, y = 25 +
    // 137.5 = 162.5.
    window->setFrame(YRect{visible.x + (visible.width - frame.width) / 2, visible.y + (visible.height - frame.height) / 2,
                           frame.width, frame.height});
}
