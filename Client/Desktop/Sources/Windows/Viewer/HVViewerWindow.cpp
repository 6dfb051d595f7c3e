#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindow.h"

const YClassName HVViewerWindow::kClassName = "HVViewerWindow";

void* HVViewerWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}
