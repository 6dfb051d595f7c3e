#pragma once
// The certificate window: Escape asks it to close, which refuses the certificate.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

class HVRDPCertificateWindow : public HVUIWindow {
    Y_DECLARE_CLASS_NAME()
public:
    using HVUIWindow::HVUIWindow;
    void* cast(YClassName name) const override;
    void keyDown(const HVEvent& event);
    bool performKeyEquivalent(std::string_view key) override;
};

// The certificate window's content view: keys that reach it go to the window.
class HVRDPCertificateWindowContentView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;
    void keyDown(const HVEvent& event) override;
};
