#include "Client/Desktop/Sources/Viewer/Window/HVViewerWindow.h"

const YClassName HVViewerWindow::kClassName = "HVViewerWindow";

void* HVViewerWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}
