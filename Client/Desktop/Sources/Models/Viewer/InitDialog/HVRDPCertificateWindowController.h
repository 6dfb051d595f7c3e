#pragma once
// The window that asks whether to go on with an RDP server's certificate: the question, the
// certificate's details in a 400 by 300 scroll view (at most 600 wide), and Cancel beside
// Accept. Only Accept accepts; Cancel, the close button, Escape and every other close refuse,
// once.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVScrollableView.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetailsView.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindowDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"
#include "RizuDuvadudova/YData.h"

// The scroll view around the details.
class HVRDPCertificateScrollView : public HVScrollableView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVScrollableView::HVScrollableView;
    void* cast(YClassName name) const override;
    HVView* documentView() const { return m_documentView.get(); }
    void setDocumentView(HVView* view);
    double contentHeight() const override;

protected:
    void tile() override;

private:
    YSmartPtr<HVView> m_documentView;
};

class HVRDPCertificateWindowController : public YObject, public HVWindowDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kDetailsMaxWidth = 600;

    // What the server offered (its certificate, its standard security key, or nothing to encrypt
    // with), the question and the title.
    HVRDPCertificateWindowController(const HVRDPServerIdentity& identity, const YString* labelText,
                                     const YString* windowTitle);
    ~HVRDPCertificateWindowController() override;
    void* cast(YClassName name) const override;

    // Not retained: the dialog keeps this controller while it is open and clears the delegate
    // when it closes first.
    void setDelegate(HVRDPCertificateWindowDelegate* delegate) { m_delegate = delegate; }
    HVRDPCertificateWindowDelegate* delegate() const { return m_delegate; }

    void acceptAction();
    void cancelAction();
    void windowWillClose(HVUIWindow* window) override;

    HVRDPCertificateWindow* window() const { return m_window.get(); }
    HVInitDialogTextField* label() const { return m_label.get(); }
    HVRDPCertificateScrollView* scrollView() const { return m_scrollView.get(); }
    HVButton* button() const { return m_button.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }
    HVCertificateDetailsView* detailsView() const { return m_detailsView.get(); }

private:
    void awakeFromNib();

    HVRDPServerIdentity m_identity;
    YSmartPtr<YString> m_labelText;
    YSmartPtr<YString> m_windowTitle;
    HVRDPCertificateWindowDelegate* m_delegate = nullptr;
    YSmartPtr<HVRDPCertificateWindow> m_window;
    YSmartPtr<HVInitDialogTextField> m_label;
    YSmartPtr<HVRDPCertificateScrollView> m_scrollView;
    YSmartPtr<HVButton> m_button;
    YSmartPtr<HVButton> m_cancelButton;
    YSmartPtr<HVCertificateDetailsView> m_detailsView;
};
