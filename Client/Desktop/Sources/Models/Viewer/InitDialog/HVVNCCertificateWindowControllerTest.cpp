// The VNC server questions of the connection dialog on the recording fake: the certificate window
// with a certificate made by the openssl command line (openssl's own reading of it is the check of
// the details), each of its three answers and each way of closing it giving exactly one answer,
// anonymous TLS shown as encrypted with its identity not checked, the window that goes with its
// dialog without answering; and the sheet that asks about weaker security.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/InitDialogTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Approval = HVInitDialogWindowController::ServerApproval;

YSmartPtr<YString> vncCertText(const char* text) { return YString::stringWithUTF8String(text); }
std::string vncCertUTF8(const YString* text) { return text ? text->UTF8String() : "<null>"; }

std::string vncCertOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
    return halvane::test::trimmed(output);
}

// A self-signed certificate for vnc.test as DER, made by openssl; its path (empty on failure).
std::string vncCertMake()
{
    const std::string folder = halvane::test::testHome(), der = folder + "/vnc.der";
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=vnc.test -keyout '" +
                                folder + "/vnc.key' -outform DER -out '" + der + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? der : std::string();
}

YSmartPtr<YData> vncCertBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

class VNCCertificateWindow : public halvane::test::initdialog::CertificateDialogTest {
protected:
    void SetUp() override { openDialog("Box"); }
    // Asks about the certificate (null: anonymous TLS); the answers go to `answers`.
    HVVNCCertificateWindowController* ask(YData* certificate)
    {
        dialog->requestVNCServerIdentity(vncCertText("vnc.test:5900").get(), certificate,
                                         [this](Approval approval) { answers.push_back(approval); });
        return window->vncCertificateWindowController();
    }

    std::vector<Approval> answers;
};

} // namespace

TEST_F(VNCCertificateWindow, ShowsTheCertificateAndEachButtonAnswersOnce)
{
    const std::string path = vncCertMake();
    ASSERT_FALSE(path.empty()) << "openssl req failed";
    YSmartPtr<YData> der = vncCertBytes(path);
    struct Case {
        HVButton* (HVVNCCertificateWindowController::*button)() const;
        Approval answer;
    } cases[] = {{&HVVNCCertificateWindowController::cancelButton, Approval::cancel},
                 {&HVVNCCertificateWindowController::acceptOnceButton, Approval::acceptOnce},
                 {&HVVNCCertificateWindowController::acceptAlwaysButton, Approval::acceptAlways}};
    for (const Case& c : cases) {
        answers.clear();
        YSmartPtr<HVVNCCertificateWindowController> question = ask(der.get());
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->window()->isVisible());
        EXPECT_FALSE(window->window()->isVisible());
        EXPECT_EQ(vncCertUTF8(question->window()->title()), "Box: VNC Certificate");
        EXPECT_EQ(vncCertUTF8(question->label()->stringValue()),
                  "The certificate of the VNC server 'vnc.test:5900' cannot be verified back to a trusted root "
                  "certificate, or it names another host. Do you want to continue?");
        EXPECT_EQ(vncCertUTF8(question->cancelButton()->title()), "Cancel");
        EXPECT_EQ(vncCertUTF8(question->acceptOnceButton()->title()), "Accept Once");
        EXPECT_EQ(vncCertUTF8(question->acceptAlwaysButton()->title()), "Always Accept");
        // Return does not accept: the focus starts on Cancel.
        EXPECT_EQ(question->window()->firstResponder(), question->cancelButton());
        EXPECT_EQ(question->anonymousField(), nullptr);
        const auto& details = question->detailsView()->details();
        ASSERT_TRUE(details.has_value());
        const std::string reading = "openssl x509 -inform DER -noout -nameopt RFC2253 -in '" + path + "'";
        EXPECT_EQ("subject=" + details->subject, vncCertOutput(reading + " -subject"));
        EXPECT_EQ("issuer=" + details->issuer, vncCertOutput(reading + " -issuer"));
        EXPECT_EQ("notBefore=" + details->notBefore, vncCertOutput(reading + " -startdate"));
        EXPECT_EQ("notAfter=" + details->notAfter, vncCertOutput(reading + " -enddate"));
        EXPECT_EQ("sha256 Fingerprint=" + details->sha256Fingerprint, vncCertOutput(reading + " -fingerprint -sha256"));

        ASSERT_TRUE(HVFakeUser::click((question.get()->*c.button)()));
        EXPECT_EQ(answers, std::vector<Approval>{c.answer});
        EXPECT_FALSE(question->window()->isVisible());
        EXPECT_EQ(window->vncCertificateWindowController(), nullptr);
        // The dialog is back; a later close of the question's window answers nothing more.
        EXPECT_TRUE(window->window()->isVisible());
        question->window()->close();
        EXPECT_EQ(answers.size(), 1u);
    }
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(VNCCertificateWindow, EscapeAndTheCloseBoxAreCancelAnonymousTLSIsSaidToBeUnchecked)
{
    // Anonymous TLS: no details, the row says what the connection is.
    HVVNCCertificateWindowController* question = ask(nullptr);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(vncCertUTF8(question->window()->title()), "Box: VNC Server Identity");
    EXPECT_EQ(question->detailsView(), nullptr);
    ASSERT_NE(question->anonymousField(), nullptr);
    EXPECT_NE(vncCertUTF8(question->anonymousField()->stringValue()).find("encrypted, identity not checked"),
              std::string::npos);
    EXPECT_NE(vncCertUTF8(question->label()->stringValue()).find("'vnc.test:5900' uses TLS without a certificate"),
              std::string::npos);
    HVFakeUser::pressKey(question->window()->contentView(), 53, 0, 0);
    EXPECT_EQ(answers, std::vector<Approval>{Approval::cancel});

    // Return refuses too, for a certificate as for anonymous TLS.
    for (bool withCertificate : {false, true}) {
        answers.clear();
        const std::string path = withCertificate ? vncCertMake() : std::string();
        if (withCertificate) ASSERT_FALSE(path.empty()) << "openssl req failed";
        question = ask(withCertificate ? vncCertBytes(path).get() : nullptr);
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->window()->performKeyEquivalent("\r"));
        EXPECT_EQ(answers, std::vector<Approval>{Approval::cancel});
    }

    answers.clear();
    question = ask(nullptr);
    ASSERT_NE(question, nullptr);
    HVFakeUser::clickCloseBox(question->window());
    EXPECT_EQ(answers, std::vector<Approval>{Approval::cancel});
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(VNCCertificateWindow, TheDialogsCloseTakesTheQuestionWithIt)
{
    YSmartPtr<HVVNCCertificateWindowController> question = ask(nullptr);
    ASSERT_NE(question, nullptr);
    // The dialog's close ends the session, which ends its wait: the question goes unanswered.
    dialog->close();
    EXPECT_FALSE(question->window()->isVisible());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"close"});

}

TEST_F(VNCCertificateWindow, WeakerSecurityIsAskedInASheetWithContinueAndCancel)
{
    for (int64_t button : {int64_t(0), int64_t(1)}) {
        std::vector<bool> lowered;
        dialog->requestSecurityLowering(vncCertText("The security of the VNC server vnc.test (port 5900) has been lowered.").get(),
                                        [&](bool accepted) { lowered.push_back(accepted); });
        ASSERT_TRUE(fake->hasPendingAlertSheet());
        const HVFakeAlertRecord& alert = fake->alerts().back();
        EXPECT_TRUE(alert.sheet);
        EXPECT_EQ(alert.message, "The server's security has been lowered");
        EXPECT_EQ(alert.informative.rfind("The security of the VNC server vnc.test (port 5900) has been lowered.", 0), 0u);
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Continue", "Cancel"}));
        fake->answerAlertSheet(button);
        EXPECT_EQ(lowered, std::vector<bool>{button == 0});
    }
    // Return and Escape both keep the security the server had.
    std::vector<bool> lowered;
    dialog->requestSecurityLowering(vncCertText("lowered").get(), [&](bool accepted) { lowered.push_back(accepted); });
    const HVFakeAlertRecord& alert = fake->alerts().back();
    EXPECT_EQ(alert.defaultIndex, 1);
    EXPECT_EQ(alert.escapeIndex, 1);
    fake->answerAlertSheet(alert.defaultIndex);
    EXPECT_EQ(lowered, std::vector<bool>{false});
}
