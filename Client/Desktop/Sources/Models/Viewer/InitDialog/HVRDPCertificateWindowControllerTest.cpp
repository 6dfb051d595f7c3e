// The certificate question of the connection dialog with certificates made by the openssl
// command line (a self-signed one and one re-issued for the same host with a new key), whose
// own reading of them is the check of the details view, accepted by Accept and refused by
// Cancel or Escape; and the dialog's two small controls.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogImages.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogTwoLineButton.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/InitDialogTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> certTestText(const char* text) { return YString::stringWithUTF8String(text); }
// A null string becomes a visible text, so a comparison fails with a readable message instead of a
// crash.
std::string certTestUTF8(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// What the openssl command prints for the command line.
std::string certTestOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // A command that cannot be started gives an empty string, which the caller's comparison then
    // fails on.
    if (!pipe) return output;
    char buffer[512];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    // The exit status is not looked at; a failing command shows only in what it printed.
    pclose(pipe);
    // The line end that openssl and python print is taken off, so one-line answers can be compared
    // whole.
    return halvane::test::trimmed(output);
}

std::vector<uint8_t> certTestRead(const std::string& path)
{
    // A file that cannot be opened reads as no bytes.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A self-signed certificate for the host under a new key, as DER; its path.
std::string certTestMake(const std::string& name)
{
    std::string folder = halvane::test::testHome();
    std::string der = folder + "/" + name + ".der";
    // Each call makes a new key, so two certificates for the same subject get different
    // fingerprints. The option -nodes leaves the key without a passphrase, so openssl asks
    // nothing, and the escaped space keeps the subject one shell argument.
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=rdp.test/O=Halvane\\ Tests -keyout '" +
                          folder + "/" + name + ".key' -outform DER -out '" + der + "' 2>/dev/null";
    // An empty path stands for a failed openssl run.
    return std::system(command.c_str()) == 0 ? der : std::string();
}

// Each test starts with the dialog opened as "Build Server", the name that the title of the
// certificate window begins with.
class CertificateWindow : public halvane::test::initdialog::CertificateDialogTest {
protected:
    void SetUp() override { openDialog("Build Server"); }
    YSmartPtr<YSSLCertificate> certificate(const std::string& path)
    {
        std::vector<uint8_t> bytes = certTestRead(path);
        YSmartPtr<YData> der = YData::dataWithBytes(bytes.data(), bytes.size());
        return YOpenSSLCertificate::certificateWithDER(der.get());
    }
    // Counts the records of the controller's own tag whose message matches exactly. The messages
    // carry the "action: " that YLogAction puts before the controller's text.
    int logCount(const halvane::test::LogCapture& log, const std::string& message) const
    {
        int count = 0;
        for (const auto& record : log.records())
            if (record.tag == "RDPCertWnd" && record.message == message) ++count;
        return count;
    }
};

} // namespace

// Follows a certificate asked about as unchanged from the question to the click on Accept, and
// checks on the way that the window shows what openssl reads in the file.
TEST_F(CertificateWindow, NewCertificateIsAcceptedOnlyByAccept)
{
    std::string path = certTestMake("first");
    ASSERT_FALSE(path.empty()) << "openssl req failed";
    halvane::test::LogCapture log;
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), certificate(path).get(), false);
    // A plain pointer is enough, as the question is not used again after the click that ends it.
    HVRDPCertificateWindowController* question = window->certificateWindowController();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->window()->isVisible());
    // The question stands in for the dialog, whose own window is hidden meanwhile.
    EXPECT_FALSE(window->window()->isVisible());
    EXPECT_EQ(certTestUTF8(question->window()->title()), "Build Server: RDP Certificate");
    EXPECT_EQ(certTestUTF8(question->label()->stringValue()),
              "The certificate for host 'rdp.test' cannot be verified back to root certificate. Do you want to continue?");
    EXPECT_EQ(certTestUTF8(question->button()->title()), "Accept");
    // Accept has the focus, so Space would press it; Return belongs to Cancel.
    EXPECT_EQ(question->window()->firstResponder(), question->button());
    EXPECT_TRUE(YEqualRects(question->scrollView()->frame(), YRect{20, 60, 400, 300}));
    EXPECT_LE(question->detailsView()->frame().width, HVRDPCertificateWindowController::kDetailsMaxWidth);

    // The details agree with openssl's own reading of the file.
    const auto& details = question->detailsView()->details();
    ASSERT_TRUE(details.has_value());
    // RFC 2253 order puts the last part of the name first, so the subject made as
    // /CN=rdp.test/O=Halvane Tests reads "O=Halvane Tests,CN=rdp.test", the form the details use.
    std::string reading = "openssl x509 -inform DER -noout -nameopt RFC2253 -in '" + path + "'";
    EXPECT_EQ("subject=" + details->subject, certTestOutput(reading + " -subject"));
    EXPECT_EQ("issuer=" + details->issuer, certTestOutput(reading + " -issuer"));
    EXPECT_EQ("notBefore=" + details->notBefore, certTestOutput(reading + " -startdate"));
    EXPECT_EQ("notAfter=" + details->notAfter, certTestOutput(reading + " -enddate"));
    // The text before the equals sign is openssl's own label, and its letter case counts in the
    // comparison.
    EXPECT_EQ("sha256 Fingerprint=" + details->sha256Fingerprint, certTestOutput(reading + " -fingerprint -sha256"));
    EXPECT_EQ(certTestUTF8(question->detailsView()->valueFields()[0]->stringValue()), details->subject);

    ASSERT_TRUE(HVFakeUser::click(question->button()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"accepted"}));
    // Once answered, the question is no longer held by the dialog's window controller.
    EXPECT_EQ(window->certificateWindowController(), nullptr);
    EXPECT_EQ(logCount(log, "action: accept."), 1);
    // Accept removes the window's delegate before it closes, so windowWillClose does not run and
    // logs nothing.
    EXPECT_EQ(logCount(log, "action: close."), 0);
}

// Asks about a changed certificate twice, refuses it first by Escape and then by Return, and
// checks that each refusal arrives once.
TEST_F(CertificateWindow, ChangedCertificateRefusedByEscapeOnce)
{
    std::string first = certTestMake("before"), second = certTestMake("reissued");
    ASSERT_FALSE(second.empty());
    halvane::test::LogCapture log;
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), certificate(second).get(), true);
    // Held by a smart pointer, because the window is looked at and closed again after the refusal,
    // when the dialog no longer needs the controller.
    YSmartPtr<HVRDPCertificateWindowController> question = window->certificateWindowController();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(certTestUTF8(question->label()->stringValue()),
              "Warning! The certificate for host 'rdp.test' has changed! Do you want to continue?");
    // The re-issued certificate names the same host under another fingerprint.
    std::string oldPrint = certTestOutput("openssl x509 -inform DER -noout -fingerprint -sha256 -in '" + first + "'");
    // The old print is openssl's whole output line, so the test is that the new fingerprint occurs
    // nowhere in it.
    EXPECT_EQ(oldPrint.find(question->detailsView()->details()->sha256Fingerprint), std::string::npos);
    EXPECT_NE(question->detailsView()->details()->subject.find("CN=rdp.test"), std::string::npos);

    // 53 is the key code the window checks for. The press goes to the content view, which passes
    // it on to the window.
    HVFakeUser::pressKey(question->window()->contentView(), 53, 0, 0);
    EXPECT_FALSE(question->window()->isVisible());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(logCount(log, "action: close."), 1);
    // Closing it again reaches nobody.
    question->window()->close();
    // windowWillClose took the delegate off at the first close, so neither the recorder nor the
    // log gets a second entry.
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(logCount(log, "action: close."), 1);

    // Return refuses as well, with Accept focused: accepting is never a reflex.
    recorder->events.clear();
    // The same certificate is asked about again, which makes a new controller with a delegate of
    // its own.
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), certificate(second).get(), true);
    YSmartPtr<HVRDPCertificateWindowController> again = window->certificateWindowController();
    ASSERT_NE(again, nullptr);
    // The answer true means that the key was taken, here by Cancel, whose key equivalent is
    // Return.
    EXPECT_TRUE(again->window()->performKeyEquivalent("\r"));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
}

// Cancel sits left of Accept and refuses once, as a close does.
TEST_F(CertificateWindow, CancelBesideAcceptRefusesOnce)
{
    std::string path = certTestMake("cancelled");
    ASSERT_FALSE(path.empty()) << "openssl req failed";
    halvane::test::LogCapture log;
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), certificate(path).get(), false);
    // Held here, since the window is checked again after Cancel has ended the question.
    YSmartPtr<HVRDPCertificateWindowController> question = window->certificateWindowController();
    ASSERT_NE(question, nullptr);
    HVButton* cancel = question->cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(certTestUTF8(cancel->title()), "Cancel");
    EXPECT_EQ(cancel->frame().y, question->button()->frame().y);
    // Cancel ends at 208 + 100 = 308, 12 points short of Accept at 320.
    EXPECT_LT(cancel->frame().x + cancel->frame().width, question->button()->frame().x);

    ASSERT_TRUE(HVFakeUser::click(cancel));
    EXPECT_FALSE(question->window()->isVisible());
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(window->certificateWindowController(), nullptr);
    EXPECT_EQ(logCount(log, "action: cancel."), 1);
    // Cancel only asks the window to close, so its own line and that of windowWillClose are both
    // logged, once each.
    EXPECT_EQ(logCount(log, "action: close."), 1);
    EXPECT_EQ(logCount(log, "action: accept."), 0);
}

// Feeds the details view with bytes that are no whole certificate and then sends the dialog no
// certificate at all; neither may keep the user from being asked.
TEST_F(CertificateWindow, UnreadableCertificateShowsTheQuestionWithoutDetails)
{
    std::string path = certTestMake("cut");
    std::vector<uint8_t> bytes = certTestRead(path);
    ASSERT_GT(bytes.size(), 100u);
    // Three broken forms: no bytes, the first 100 bytes of a certificate, and the whole of it, to
    // which the next line adds one byte.
    std::vector<std::vector<uint8_t>> broken = {{}, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100), bytes};
    // A complete certificate with a byte left over counts as unreadable too.
    broken.back().push_back(0);
    for (const auto& item : broken) {
        YSmartPtr<YData> data = YData::dataWithBytes(item.data(), item.size());
        // The view is made directly from the bytes, without a dialog, to test the reading alone.
        YSmartPtr<HVCertificateDetailsView> view = YMake<HVCertificateDetailsView>(data.get(), 400);
        EXPECT_FALSE(view->details().has_value()) << item.size();
        // The single field holds the message that takes the place of the details.
        ASSERT_EQ(view->valueFields().size(), 1u);
        EXPECT_EQ(certTestUTF8(view->valueFields()[0]->stringValue()), "The certificate cannot be shown.");
    }
    // No certificate object at all: the question still shows.
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), nullptr, false);
    ASSERT_NE(window->certificateWindowController(), nullptr);
    EXPECT_FALSE(window->certificateWindowController()->detailsView()->details().has_value());
    EXPECT_TRUE(window->certificateWindowController()->window()->isVisible());
}

// Without TLS the question says what the server lacks: standard RDP security's key (RDP's own
// form shown by its SHA-256, an X.509 one with its details), or no encryption at all.
TEST_F(CertificateWindow, StandardSecurityAndUnencryptedSessionsAreAskedAsSuch)
{
    std::string x509 = certTestMake("standard");
    ASSERT_FALSE(x509.empty());
    // A proprietary server certificate: dwVersion 1, the RSA1 public key blob and a signature blob.
    std::vector<uint8_t> proprietary = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0x5c, 0, 'R', 'S', 'A', '1', 0x48, 0, 0, 0};
    // The rest up to 100 bytes is filler. The fingerprint covers all of the bytes, filler
    // included.
    proprietary.resize(100, 0xA5);
    std::string keyPath = halvane::test::testHome() + "/proprietary.bin";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before python reads it.
    std::ofstream(keyPath, std::ios::binary).write(reinterpret_cast<const char*>(proprietary.data()), proprietary.size());
    // Python's hashlib as the second opinion on the key's fingerprint.
    std::string keyPrint = certTestOutput("python3 -c \"import hashlib,sys; print(':'.join('%02X' % b for b in "
                                          "hashlib.sha256(open(sys.argv[1], 'rb').read()).digest()))\" '" + keyPath + "'");
    // 32 bytes as two hex digits each, with 31 colons between them, make 64 + 31 = 95 characters;
    // without python3 the test stops here. Eight bytes with their colons take 24 characters, so
    // the colons that become line breaks are at 23, 47 and 71.
    ASSERT_EQ(keyPrint.size(), 95u);
    // Shown as four lines of eight bytes.
    for (size_t colon : {23u, 47u, 71u}) keyPrint[colon] = '\n';
    std::vector<uint8_t> der = certTestRead(x509);
    const std::string standard = "Host 'rdp.test' uses standard RDP security, not TLS: the server cannot prove its "
                                 "identity. Do you want to continue?";
    // What the server sent and whether it has changed, then the question expected for it and the
    // first values the details must show.
    struct Case {
        std::vector<uint8_t> bytes;
        bool changed;
        std::string question;
        std::vector<std::string> values;
    } cases[] = {
        {proprietary, false, standard, {"Standard RDP security (no TLS)", keyPrint}},
        {proprietary, true,
         "Warning! The key of host 'rdp.test' has changed! It uses standard RDP security, not TLS, and cannot prove "
         "its identity. Do you want to continue?",
         {"Standard RDP security (no TLS)", keyPrint}},
        {der, false, standard, {"Standard RDP security (no TLS)", "O=Halvane Tests,CN=rdp.test"}},
        {{}, false,
         "The session with host 'rdp.test' would not be encrypted at all: what you type and see could be read and "
         "changed on the way. Do you want to continue?",
         {"None: everything would be sent in the clear."}},
    };
    // One dialog serves the cases in turn. Each ends with a click on Accept, which clears the
    // question away before the next request.
    for (const Case& item : cases) {
        recorder->events.clear();
        YSmartPtr<YData> data = YData::dataWithBytes(item.bytes.data(), item.bytes.size());
        dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), data.get(), item.changed);
        HVRDPCertificateWindowController* question = window->certificateWindowController();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(certTestUTF8(question->label()->stringValue()), item.question);
        const auto& fields = question->detailsView()->valueFields();
        // At least as many, because the X.509 case lists only the first two of its values; exact
        // counts follow below.
        ASSERT_GE(fields.size(), item.values.size()) << item.question;
        for (size_t i = 0; i < item.values.size(); ++i)
            EXPECT_EQ(certTestUTF8(fields[i]->stringValue()), item.values[i]) << item.question;
        // Picks out the X.509 case, where the certificate's own details follow the line on
        // security and make six fields.
        if (item.bytes == der) {
            EXPECT_EQ(fields.size(), 6u);
            EXPECT_EQ("sha256 Fingerprint=" + question->detailsView()->details()->sha256Fingerprint,
                      certTestOutput("openssl x509 -inform DER -noout -fingerprint -sha256 -in '" + x509 + "'"));
        } else {
            EXPECT_EQ(fields.size(), item.values.size());
        }
        ASSERT_TRUE(HVFakeUser::click(question->button()));
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"accepted"}));
    }
}

// Closes the dialog while the question is still open; an answer given after that must not reach
// the dialog's delegate.
TEST_F(CertificateWindow, DialogClosingFirstLeavesTheCertificateWindowWithoutDelegate)
{
    dialog->requestRDPCertificateAcceptance(certTestText("rdp.test").get(), nullptr, false);
    // This reference keeps the controller and its window alive after the dialog has gone.
    YSmartPtr<HVRDPCertificateWindowController> question = window->certificateWindowController();
    dialog->closeWindow();
    EXPECT_EQ(question->delegate(), nullptr);
    // The close box still runs windowWillClose, which finds the delegate null and reports nothing.
    HVFakeUser::clickCloseBox(question->window());
    EXPECT_TRUE(recorder->events.empty());
}

TEST(InitDialogControls, WrappingFieldMeasuresItsLinesAtItsWidth)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    // 120 characters are 840 points wide on the fake: three lines at 376.
    YSmartPtr<HVInitDialogTextField> field = YMake<HVInitDialogTextField>(YRect{0, 0, 376, 17});
    field->setStringValue(YString::stringWithUTF8String(std::string(120, 'w').c_str()).get());
    YSize size = field->intrinsicContentSize();
    EXPECT_EQ(size.width, 376);
    // 840 / 376 is a little over 2, so the text needs a third line; each line is 16 high on the
    // fake.
    EXPECT_EQ(size.height, 3 * 16);
    field->setFrameSize(YSize{900, 17});
    // At 900 wide the 840 points fit on one line: the height follows the frame without the text
    // being set again.
    EXPECT_EQ(field->intrinsicContentSize().height, 16);
    field->setWraps(false);
    // Without wrapping the base class answers, and the height equals that of a plain field with
    // another frame and no text.
    EXPECT_EQ(field->intrinsicContentSize().height, HVTextField(YRect{0, 0, 10, 10}).intrinsicContentSize().height);
    // The shared backend is global, so it is taken away again before another test runs.
    HVUIBackend::setShared(nullptr);
}

TEST(InitDialogControls, TwoLineButtonDrawsIconAndLinesFromItsTop)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    YSmartPtr<HVInitDialogTwoLineButton> button = YMake<HVInitDialogTwoLineButton>(YRect{0, 0, 400, 64});
    YSmartPtr<HVImage> icon = HVInitDialogImages::imageNamed("IDSessionSelectVirtual");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(HVInitDialogImages::imageNamed("elsewhere"), nullptr);
    button->setIconImage(icon.get());
    button->setFirstLine(YString::stringWithUTF8String("Share Display").get());
    button->setSecondLine(YString::stringWithUTF8String("See what is on the screen").get());
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(button.get());
    // Just the icon and the two lines are recorded, in the order drawRect paints them.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].op, "image");
    // The y comes to -12, as the icon is as high as the button and starts 12 below its top.
    EXPECT_TRUE(YEqualRects(drawn[0].rect, YRect{14, 64 - 12 - 64, 64, 64}));
    EXPECT_EQ(drawn[1].text, "Share Display");
    EXPECT_EQ(drawn[1].style.fontSize, 14);
    EXPECT_EQ(drawn[1].rect.x, 80);
    // The sum of y and height is the line's top edge, 48 here, whatever height the fake measures
    // for the text.
    EXPECT_EQ(drawn[1].rect.y + drawn[1].rect.height, 64 - 16);
    EXPECT_EQ(drawn[2].style.fontSize, 12);
    // The second line's top edge lies 36 below the button's top, at 28.
    EXPECT_EQ(drawn[2].rect.y + drawn[2].rect.height, 64 - 36);
    HVUIBackend::setShared(nullptr);
}
