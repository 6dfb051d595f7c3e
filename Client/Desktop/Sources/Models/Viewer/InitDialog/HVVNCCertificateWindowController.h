#pragma once
// The window that asks whether to go on with a VNC server whose identity is not established: the
// question, the certificate's details (subject, issuer, validity, SHA-256) under it in the
// certificate window's scroll view, or for anonymous TLS one row saying that the connection is
// encrypted but the identity not checked; and Cancel, Accept Once and Always Accept. Always
// Accept pins the server by host and port; Accept Once holds for this session. The close button,
// Escape and every other close answer Cancel; the answer goes out exactly once.

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVCertificateDetailsView.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTextField.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPCertificateWindowController.h"

#include <functional>

class YData;

class HVVNCCertificateWindowController : public YObject, public HVWindowDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    using Approval = HVInitDialogWindowController::ServerApproval;
    using Answer = std::function<void(Approval)>;

    // The server as "host:port", its certificate's DER bytes (null: anonymous TLS), the title.
    HVVNCCertificateWindowController(const YString* server, const YData* certificate, const YString* windowTitle,
                                     Answer answered);
    ~HVVNCCertificateWindowController() override;
    void* cast(YClassName name) const override;

    void cancelAction();
    void acceptOnceAction();
    void acceptAlwaysAction();
    void windowWillClose(HVUIWindow* window) override;
    // Closes the window without an answer (its dialog went away, which ends the session).
    void dismiss();
    // Whether the answer went out (the window closes with it).
    bool isAnswered() const { return !m_answer; }

    HVRDPCertificateWindow* window() const { return m_window.get(); }
    HVInitDialogTextField* label() const { return m_label.get(); }
    HVRDPCertificateScrollView* scrollView() const { return m_scrollView.get(); }
    // The certificate's rows; null for anonymous TLS.
    HVCertificateDetailsView* detailsView() const { return m_detailsView.get(); }
    // The row of anonymous TLS; null with a certificate.
    HVInitDialogTextField* anonymousField() const { return m_anonymousField.get(); }
    HVButton* cancelButton() const { return m_cancelButton.get(); }
    HVButton* acceptOnceButton() const { return m_acceptOnceButton.get(); }
    HVButton* acceptAlwaysButton() const { return m_acceptAlwaysButton.get(); }

private:
    YSmartPtr<HVButton> makeButton(double x, double width, const char* title, void (HVVNCCertificateWindowController::*action)());
    void layOut(const YString* question);
    // Sends the answer once and closes the window without answering again.
    void finish(Approval approval);

    Answer m_answer;
    YSmartPtr<HVRDPCertificateWindow> m_window;
    YSmartPtr<HVInitDialogTextField> m_label;
    YSmartPtr<HVRDPCertificateScrollView> m_scrollView;
    YSmartPtr<HVCertificateDetailsView> m_detailsView;
    YSmartPtr<HVInitDialogTextField> m_anonymousField;
    YSmartPtr<HVButton> m_cancelButton;
    YSmartPtr<HVButton> m_acceptOnceButton;
    YSmartPtr<HVButton> m_acceptAlwaysButton;
};
