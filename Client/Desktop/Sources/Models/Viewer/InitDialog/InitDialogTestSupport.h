/*
 * Couples a delegate that writes down answers with a fixture that puts a real dialog controller on
 * the fake backend. openDialog installs the backend, names the settings, makes the controller with
 * the recorder as its delegate and keeps a plain pointer to its window. Answers that come back
 * through the delegate end in events, which a test can compare as a whole. TearDown undoes the
 * setup in reverse, dialog first and backend last.
 */
#pragma once
// What the connection dialog's tests share: a delegate that records the answers a user gives in
// the dialog (close, cancel, reconnect, a server certificate accepted) in the order given, and
// ignores the rest; and, for the certificate windows' tests, the dialog of a named computer open
// on the recording toolkit with its connecting message shown.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVInitDialogDelegate.h"
#include "Engine/ServerList/RFBSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvane::test::initdialog {

// The overrides with empty bodies leave no trace, so an empty events list does not prove that no
// password or session choice was sent.
class RecordingDialogDelegate : public YObject, public MHVInitDialogDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    static inline const char kClassNameText[] = "InitDialogTestRecorder";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    void dialogClose(HVInitDialogController*) override { events.push_back("close"); }
    void dialogCancel(HVInitDialogController*) override { events.push_back("cancel"); }
    void dialogReconnect(HVInitDialogController*) override { events.push_back("reconnect"); }
    void dialogSecurityDataReady(HVInitDialogController*, int32_t, YString*, YString*, bool) override {}
    void dialogSSHKeyPassphraseReady(HVInitDialogController*, YString*, bool) override {}
    void dialogSSHPasswordReady(HVInitDialogController*, YString*, bool) override {}
    void dialogSessionSelectGuest(HVInitDialogController*) override {}
    void dialogSessionSelectVirtual(HVInitDialogController*) override {}
    void dialogSessionSelectRetry(HVInitDialogController*) override {}
    void dialogRDPAuthDataReady(HVInitDialogController*, YString*, YString*, YString*, bool) override {}
    // Stands for the RDP certificate alone; the answers about a VNC server's identity go to the
    // callback given with the question and add nothing here.
    void dialogRDPCertificateAccepted(HVInitDialogController*) override { events.push_back("accepted"); }
    void dialogRDPGatewayAuthDataReady(HVInitDialogController*, YString*, YString*, YString*, bool) override {}
    void dialogHVPAuthDataReady(HVInitDialogController*, int32_t, YString*, YString*, bool) override {}
    void dialogHVPSessionSelected(HVInitDialogController*, YString*) override {}
    std::vector<std::string> events;
};

class CertificateDialogTest : public testing::Test {
protected:
    void openDialog(const char* name)
    {
        // Comes before the controller is made, so that the dialog's window is built on the fake.
        fake = HVFakeBackend::install();
        settings->setValueForKey(YString::stringWithUTF8String(name).get(), YString::stringWithUTF8String("name").get());
        dialog = YMake<HVInitDialogController>(settings.get(), recorder.get());
        window = YCastPtr<HVRolesInitDialogWindowController>(dialog->window());
        // The assertion leaves openDialog only; when SetUp is the caller, its fatal failure also
        // keeps the test body from running.
        ASSERT_NE(window, nullptr);
        dialog->showConnectingMessage();
    }
    void TearDown() override
    {
        // Released while the fake is still the shared backend, so the dialog's teardown has a
        // toolkit to work with.
        dialog = nullptr;
        HVUIBackend::setShared(nullptr);
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
    YSmartPtr<RecordingDialogDelegate> recorder = YMake<RecordingDialogDelegate>();
    YSmartPtr<HVInitDialogController> dialog;
    // Borrowed from dialog and not reset in TearDown, so it must not be used once dialog is
    // released.
    HVRolesInitDialogWindowController* window = nullptr;
};

} // namespace halvane::test::initdialog
