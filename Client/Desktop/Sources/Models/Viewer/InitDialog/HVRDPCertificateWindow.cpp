/*
 * Turns Escape into performClose, whether it comes as a key equivalent or as a key press that the
 * content view forwards. Both ways take the same route as an ordinary close request.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindow.h"

const YClassName HVRDPCertificateWindow::kClassName = "HVRDPCertificateWindow";
const YClassName HVRDPCertificateWindowContentView::kClassName = "HVRDPCertificateWindowContentView";

void* HVRDPCertificateWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVUIWindow::cast(name);
}

bool HVRDPCertificateWindow::performKeyEquivalent(std::string_view key)
{
    // Escape alone is handled here and reported as such; the other keys go to the base class.
    if (key != "\x1b") return HVUIWindow::performKeyEquivalent(key);
    performClose();
    return true;
}

void HVRDPCertificateWindow::keyDown(const HVEvent& event)
{
    constexpr int32_t kHVRDPCertificateWindowEscape = 53;
    // Other keys end here without effect.
    if (event.keyCode == kHVRDPCertificateWindowEscape) performClose();
}

void* HVRDPCertificateWindowContentView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVRDPCertificateWindowContentView::keyDown(const HVEvent& event)
{
    if (auto* window = YCastPtr<HVRDPCertificateWindow>(this->window())) window->keyDown(event);
}
