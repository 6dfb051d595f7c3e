// Screenshots of the connection dialog on Qt offscreen, light and dark: every message and
// request it shows and the certificate window for a new and for a changed certificate (accepted
// and cancelled by a click), each written into the build's screenshot folder and checked at the
// pixels that prove its state.

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/InitDialogTestSupport.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Copies a C string, read as UTF-8, into a YString. The tests call get() on the result inside the
// call's own argument list, so the temporary lives until that call has returned.
YSmartPtr<YString> shotText(const char* text) { return YString::stringWithUTF8String(text); }

// Boxes the integers as YNumber objects in the order given, because the dialog's requests take
// their lists of types as a YArray.
YSmartPtr<YArray> shotNumbers(std::initializer_list<int> values)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (int value : values) array->addObject(YNumber::numberWithInt(value).get());
    return array;
}

// Builds a session description with the object first and the key second in each call. The flag is
// itself a key, such as isNew or isConsole, stored as true; a null flag adds nothing, so bob's
// dictionary holds just name and sessionID.
YSmartPtr<YDictionary> shotSession(const char* name, const char* id, const char* flag)
{
    YSmartPtr<YMutableDictionary> session = YMutableDictionary::dictionary();
    session->setObjectForKey(shotText(name).get(), shotText("name").get());
    session->setObjectForKey(shotText(id).get(), shotText("sessionID").get());
    if (flag) session->setBoolForKey(true, shotText(flag).get());
    return session;
}

// A certificate made by the openssl command line for the host, under a new key.
YSmartPtr<YSSLCertificate> shotCertificate(const std::string& name)
{
    // The name picks the two files, name.key and name.der, so asking again for the same name
    // overwrites them, and tests that need two certificates at once must use two names.
    std::string folder = halvane::test::testHome(), der = folder + "/" + name + ".der";
    // With -x509 the certificate is self-signed, and -nodes leaves the key without a passphrase,
    // so the command doesn't stop to ask for one. The subject is CN=rdp.test whatever the name.
    // The single quotes keep a folder with spaces in one shell argument.
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=rdp.test -keyout '" + folder + "/" +
                          name + ".key' -outform DER -out '" + der + "' 2>/dev/null";
    // The status is nonzero also when openssl isn't installed. The null result then fails the
    // caller's ASSERT_NE instead of handing an unusable certificate to the dialog.
    if (std::system(command.c_str()) != 0) return nullptr;
    // DER is binary: the stream is opened without text translation, and istreambuf_iterator takes
    // each byte as it is, where istream_iterator would skip those that look like white space.
    std::ifstream file(der, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return YOpenSSLCertificate::certificateWithDER(YData::dataWithBytes(bytes.data(), bytes.size()).get());
}

using halvane::test::initdialog::RecordingDialogDelegate;

// Gives each test a dialog with a recording delegate under one appearance, false for light and
// true for dark. A test drives the dialog through the controller, looks at the result through
// window and reads the answers from the recorder's events.
class InitDialogScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        // The order matters: the palette is set, the appearance is updated from it and the driver
        // settles before the controller is made, so the dialog is built under the appearance being
        // tested and not switched to it afterwards.
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
        settings->setValueForKey(shotText("Office Mac").get(), shotText("name").get());
        settings->setAppleUsername(shotText("anna").get(), nullptr);
        dialog = YMake<HVInitDialogController>(settings.get(), recorder.get());
        window = YCastPtr<HVRolesInitDialogWindowController>(dialog->window());
    }
    void TearDown() override
    {
        // The dialog goes first, while the backend is still the shared one; the backend is cleared
        // at the very end.
        if (dialog) dialog->closeWindow();
        dialog = nullptr;
        // The palette and the dark flag belong to the whole process, so both go back to light
        // whatever the parameter was. Otherwise a dark run would leak into the next test of the
        // same program.
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    // Waits until the window's widget is visible, lets the pending Qt events run so that layout
    // and painting catch up, then writes the picture. The name joins state and appearance: "rdp"
    // in the dark run becomes init-dialog-rdp-dark. Callers check the returned image for null
    // before reading pixels.
    QImage shot(HVUIWindow* shown, const char* state)
    {
        QWidget* widget = HVQtBackend::widgetOf(shown);
        halvane::test::processQtUntil([&] { return widget && widget->isVisible(); });
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(widget, std::string("init-dialog-") + state + (dark ? "-dark" : "-light"));
    }
    // Splits at half of the HSL lightness: a grey of 0x30 gives 48/255, about 0.19, and is dark,
    // while 0xF0 gives about 0.94 and is light. Building a QColor from a QRgb ignores the alpha.
    static bool isDarkPixel(QRgb pixel) { return QColor(pixel).lightnessF() < 0.5; }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
    // Keeps the dialog's answers as strings, such as close, reconnect, accepted and cancel, in the
    // order they come.
    YSmartPtr<RecordingDialogDelegate> recorder = YMake<RecordingDialogDelegate>();
    YSmartPtr<HVInitDialogController> dialog;
    // Borrowed from dialog, so it must not be used once TearDown has released the controller. Each
    // test asserts first that it isn't null.
    HVRolesInitDialogWindowController* window = nullptr;
};

// Makes the runs end in /dark and /light in the test names instead of /0 and /1.
std::string shotAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

// Goes through the states on one dialog without a reset between them, so each state also has to
// replace what the one before it left on the screen.
TEST_P(InitDialogScreenshot, EveryStateOfTheDialog)
{
    ASSERT_NE(window, nullptr);
    // Two rows carry a flag, the new session and the console, and two carry none. The last name is
    // a single backslash, escaped here.
    YSmartPtr<YArray> sessions = YArray::arrayWithObjects(
        {shotSession("Create new session", "new", "isNew").get(), shotSession("anna", "console", "isConsole").get(),
         shotSession("bob", "s1", nullptr).get(), shotSession("\\", "s2", nullptr).get()});
    struct State {
        const char* name;
        std::function<void()> show;
    } states[] = {
        {"connecting", [&] { dialog->showConnectingMessage(); }},
        {"reconnecting", [&] { dialog->showReconnectingMessage(); }},
        {"progress", [&] {
             // The value is set after the bar is shown, so the picture catches it at 40 and not
             // where it starts.
             dialog->showProgressBar(shotText("Waking the computer up...").get());
             dialog->changeProgressBarValue(40);
         }},
        {"error-reconnect", [&] { dialog->showError(shotText("The connection to the server was lost.").get(), true); }},
        {"error-close", [&] {
             dialog->showError(shotText("The server refused the connection: it allows no more viewers at this time, "
                                        "try again when another viewer has left.").get(), false);
         }},
        {"auth-error", [&] { dialog->showAuthError(-1, shotText("Too many authentication failures").get()); }},
        {"vnc-one-type", [&] { dialog->requestSecurityType(shotNumbers({2}).get()); }},
        {"vnc-several-types", [&] { dialog->requestSecurityType(shotNumbers({1, 2, 30, 259}).get()); }},
        {"ssh-passphrase", [&] { dialog->requestSSHKeyPassphrase(); }},
        {"ssh-password", [&] { dialog->requestSSHPassword(); }},
        {"rdp", [&] { dialog->requestRDPAuth(shotText("administrator").get(), nullptr, shotText("CORP").get(), true); }},
        {"rdp-gateway", [&] { dialog->requestRDPGatewayAuth(nullptr, nullptr, nullptr, true); }},
        {"hvp-auth", [&] { dialog->requestHVPAuth(shotNumbers({5, 6, 2}).get()); }},
        // The descriptions as the dialog controller makes them of an agent's sessions.
        {"hvp-sessions", [&] { window->requestHVPSessionSelect(sessions.get()); }},
        {"apple-session-select", [&] { dialog->requestSessionSelect(shotText("anna").get(), shotText("bob").get(), true, false); }},
        {"session-declined", [&] { dialog->showSessionSelectError(); }},
    };
    for (const State& state : states) {
        // Adds the state's name to a failure in the loop; without it, sixteen states would report
        // the same lines.
        SCOPED_TRACE(state.name);
        state.show();
        QImage image = shot(window->window(), state.name);
        // Ends the whole test when there is no picture, since the pixel reads below need a real
        // image.
        ASSERT_FALSE(image.isNull());
        // Read after the state is shown, because the height may change with the state while the
        // width has to stay 480. The cast below drops a fraction, so a frame height of 210.6 would
        // be compared as 210.
        YRect frame = window->window()->frame();
        EXPECT_EQ(image.width(), 480);
        EXPECT_EQ(image.height(), static_cast<int>(frame.height));
        // The background follows the appearance (below the header band of the requests).
        EXPECT_EQ(isDarkPixel(image.pixel(3, image.height() - 3)), dark);
        // The band's colour is checked just for shade type 2; a state with another type is checked
        // by its size and background alone.
        if (window->dialogView()->shadeType() == 2) {
            QRgb header = image.pixel(3, 3);
            // The mask drops the alpha, the top eight bits of a QRgb, so 0xFF336699 is compared as
            // 0x336699. A failure prints the unmasked pixel in hexadecimal.
            EXPECT_EQ(header & 0xFFFFFF, HVColor::initDialogAuthHeaderColor().rgb()) << std::hex << header;
        }
    }
}

// A failed login and a lost connection are closed without a second attempt by the Close button
// beside Reconnect, by the title bar's close button (the close event the window manager sends) and
// by Escape; only Reconnect (and Return, its default) tries again.
TEST_P(InitDialogScreenshot, ErrorsCloseWithoutReconnectingExceptByReconnect)
{
    ASSERT_NE(window, nullptr);
    // Pairs a way of showing an error with one user action and the single event that the action
    // must cause.
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void(QWidget*)> answer;
        const char* expected;
    } cases[] = {
        {"close-button", [&] { dialog->showAuthError(-1, shotText("Authentication failure").get()); },
         [&](QWidget*) {
             // Looked up only when the answer is given, after the error is on the screen. The
             // ASSERT returns from this lambda and not from the test, which then goes on and fails
             // at the comparison of the events.
             auto* button = qobject_cast<QAbstractButton*>(HVQtBackend::widgetOf(window->cancelButton()));
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton);
         },
         "close"},
        {"title-bar", [&] { dialog->showAuthError(-1, shotText("Authentication failure").get()); },
         [&](QWidget* widget) { widget->close(); }, "close"},
        {"escape", [&] { dialog->showError(shotText("The connection to the server was lost.").get(), true); },
         [&](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Escape); }, "close"},
        {"return", [&] { dialog->showAuthError(-1, shotText("Authentication failure").get()); },
         [&](QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }, "reconnect"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Events left from the case before would end the wait below at once and spoil the
        // comparison.
        recorder->events.clear();
        item.show();
        // The same dialog serves each case, so one closed by the case before has to come up again;
        // shot() waits for that before a key or click is sent. The temporary string lives until
        // the call returns, which keeps c_str() valid.
        QImage image = shot(window->window(), (std::string("error-answer-") + item.name).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(window->cancelButton()->isHidden());
        EXPECT_EQ(std::string(window->cancelButton()->title()->UTF8String()), "Close");
        EXPECT_EQ(std::string(window->actionButton()->title()->UTF8String()), "Reconnect");
        QWidget* widget = HVQtBackend::widgetOf(window->window());
        item.answer(widget);
        // The answer may come through the event loop and not inside the click itself, so the loop
        // runs until something is recorded.
        halvane::test::processQtUntil([&] { return !recorder->events.empty(); });
        // Comparing the whole list also catches a close followed by a reconnect, which a search
        // for the expected event would let pass.
        EXPECT_EQ(recorder->events, (std::vector<std::string>{item.expected}));
        // Just the closing answers have to hide the window; its state after a reconnect is left
        // open.
        if (std::string(item.expected) == "close") EXPECT_FALSE(window->window()->isVisible());
    }
    // Shown once more to read the wording: the label must hold both the dialog's own sentence and
    // the reason passed in, set in brackets.
    dialog->showAuthError(-1, shotText("Authentication failure").get());
    std::string text = window->errorLabel()->stringValue()->UTF8String();
    EXPECT_NE(text.find("did not accept the user name or password"), std::string::npos) << text;
    EXPECT_NE(text.find("(Authentication failure)"), std::string::npos) << text;
}

// Asks twice on one dialog. The first round offers a new certificate, clicks Accept and expects
// "accepted"; the second offers a changed one, clicks Cancel and expects "cancel".
TEST_P(InitDialogScreenshot, CertificateWindowForANewAndAChangedCertificate)
{
    ASSERT_NE(window, nullptr);
    dialog->showConnectingMessage();
    for (bool changed : {false, true}) {
        // Two names mean two keys, so the second round offers a different certificate for the same
        // host and subject.
        YSmartPtr<YSSLCertificate> certificate = shotCertificate(changed ? "reissued" : "first");
        ASSERT_NE(certificate, nullptr);
        dialog->requestRDPCertificateAcceptance(shotText("rdp.test").get(), certificate.get(), changed);
        // Fetched again in each round, after the request, since the question of the round before
        // has been answered and may be gone.
        HVRDPCertificateWindowController* question = window->certificateWindowController();
        ASSERT_NE(question, nullptr);
        QImage image = shot(question->window(), changed ? "certificate-changed" : "certificate-new");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(isDarkPixel(image.pixel(3, 3)), dark);
        // The question takes the dialog's place: while it is up, the dialog must not be shown.
        EXPECT_FALSE(driver->isShown(window->window()));
        // The new one accepted, the changed one refused, each by a click on its button.
        // The window may be gone once answered.
        QPointer<QWidget> widget = HVQtBackend::widgetOf(question->window());
        QAbstractButton* answer = nullptr;
        // The button is found by its text among all descendants of the window. Without a match the
        // pointer stays null and the test stops below.
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
            if (button->text() == (changed ? "Cancel" : "Accept")) answer = button;
        ASSERT_NE(answer, nullptr);
        recorder->events.clear();
        QTest::mouseClick(answer, Qt::LeftButton);
        // Waits for both the event and the closing, as either may come first. The QPointer turns
        // null if the widget is deleted, which counts as closed; a plain pointer would dangle
        // here.
        halvane::test::processQtUntil([&] { return !recorder->events.empty() && (!widget || !widget->isVisible()); });
        EXPECT_TRUE(!widget || !widget->isVisible());
        EXPECT_EQ(recorder->events, std::vector<std::string>{changed ? "cancel" : "accepted"});
    }
}

// Without TLS: a server under standard RDP security (its key in RDP's own form) and a session
// that nothing would encrypt, each worded as such.
TEST_P(InitDialogScreenshot, CertificateWindowForStandardSecurityAndNoEncryption)
{
    ASSERT_NE(window, nullptr);
    dialog->showConnectingMessage();
    std::vector<uint8_t> key = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0x5c, 0, 'R', 'S', 'A', '1'};
    // Keeps the 20 bytes listed above and appends 80 of 0xA5, so the data offered is 100 bytes
    // long.
    key.resize(100, 0xA5);
    // Host and changed flag are the same in both rounds, so the window can tell the cases apart
    // only by the data: the key bytes or a length of zero. No button is clicked, so the second
    // request arrives with the first question still unanswered.
    for (bool encrypted : {true, false}) {
        YSmartPtr<YData> offered = encrypted ? YData::dataWithBytes(key.data(), key.size()) : YData::dataWithBytes("", 0);
        dialog->requestRDPCertificateAcceptance(shotText("rdp.test").get(), offered.get(), false);
        HVRDPCertificateWindowController* question = window->certificateWindowController();
        ASSERT_NE(question, nullptr);
        const std::string label = question->label()->stringValue()->UTF8String();
        EXPECT_NE(label.find(encrypted ? "standard RDP security" : "would not be encrypted"), std::string::npos) << label;
        QImage image = shot(question->window(), encrypted ? "certificate-standard-security" : "certificate-unencrypted");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(isDarkPixel(image.pixel(3, 3)), dark);
    }
}

// The SSH host key question is a sheet on the dialog: the question in OpenSSH's words, Connect
// (the answer yes) and Cancel.
TEST_P(InitDialogScreenshot, SSHHostKeyQuestionSheet)
{
    ASSERT_NE(window, nullptr);
    dialog->showConnectingMessage();
    // The count tells one answer from two, which the flag alone could not. The callback writes to
    // both variables by reference, so it must not run after the test has returned.
    int answers = 0;
    bool accepted = false;
    dialog->requestSSHHostKey(
        shotText("The authenticity of host 'ssh.example.test' (port 22) can't be established.\n"
                 "ED25519 key fingerprint is SHA256:n8aRVEP1Jd2uH4ZGM7Tkt4Pru1vGXpIhufTPWFRnDpo.\n"
                 "This key is not known by any other names.").get(),
        [&](bool yes) {
            ++answers;
            accepted = yes;
        });
    QMessageBox* box = nullptr;
    // A QMessageBox is a window of its own even with a parent, so it turns up among the top-level
    // widgets. Hidden boxes are passed over, and the wait ends once a visible one is found.
    halvane::test::processQtUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr);
    // A visible box may still have layout and paint events waiting; they run before the picture is
    // taken.
    halvane::test::processQtPending();
    EXPECT_TRUE(box->informativeText().contains("SHA256:n8aRVEP1Jd2uH4ZGM7Tkt4Pru1vGXpIhufTPWFRnDpo"));
    EXPECT_FALSE(halvane::test::writeScreenshot(box, std::string("init-dialog-ssh-host-key") +
                                                         (dark ? "-dark" : "-light"))
                     .isNull());
    ASSERT_EQ(box->buttons().size(), 2);
    QAbstractButton* connect = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Connect") connect = button;
    ASSERT_NE(connect, nullptr);
    // Triggers the button without a mouse event, so its place on the screen doesn't matter. A
    // disabled button would ignore this and leave the count at 0.
    connect->click();
    halvane::test::processQtUntil([&] { return answers > 0; });
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(accepted);
}

// The VNC server identity window: an untrusted certificate with its details, and anonymous TLS
// said to be encrypted with its identity not checked; Always Accept answers once.
TEST_P(InitDialogScreenshot, VNCServerIdentityWindowForACertificateAndForAnonymousTLS)
{
    ASSERT_NE(window, nullptr);
    dialog->showConnectingMessage();
    // Made before the loop, so a failing openssl stops the test before a question is asked. Its
    // subject is rdp.test while the server asked about is vnc.test:5900.
    YSmartPtr<YSSLCertificate> certificate = shotCertificate("vnc");
    ASSERT_NE(certificate, nullptr);
    for (bool anonymous : {false, true}) {
        // Starts empty in each round. The callback holds a reference to it, so the question has to
        // be answered before the round ends.
        std::vector<HVInitDialogWindowController::ServerApproval> answers;
        // Anonymous TLS has no certificate, which this request is told by null data; the RDP
        // request above gets data of length zero instead.
        YSmartPtr<YData> der = anonymous ? nullptr : certificate->derData();
        dialog->requestVNCServerIdentity(shotText("vnc.test:5900").get(), der.get(),
                                         [&](HVInitDialogWindowController::ServerApproval a) { answers.push_back(a); });
        // The smart pointer keeps the controller alive until the end of the round, even if
        // answering makes the dialog let go of it.
        YSmartPtr<HVVNCCertificateWindowController> question = window->vncCertificateWindowController();
        ASSERT_NE(question, nullptr);
        QImage image = shot(question->window(), anonymous ? "vnc-anonymous-tls" : "vnc-certificate");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(isDarkPixel(image.pixel(3, 3)), dark);
        EXPECT_FALSE(driver->isShown(window->window()));
        QWidget* widget = HVQtBackend::widgetOf(question->window());
        QAbstractButton* always = nullptr;
        for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
            if (button->text() == "Always Accept") always = button;
        ASSERT_NE(always, nullptr);
        always->click();
        halvane::test::processQtUntil([&] { return !answers.empty(); });
        EXPECT_EQ(answers, std::vector<HVInitDialogWindowController::ServerApproval>{
                               HVInitDialogWindowController::ServerApproval::acceptAlways});
    }
}

// Weaker security than the server used before is a sheet on the dialog: the question naming the
// server and both kinds of security, Continue and Cancel; Cancel refuses.
TEST_P(InitDialogScreenshot, SecurityLoweringQuestionSheet)
{
    ASSERT_NE(window, nullptr);
    dialog->showConnectingMessage();
    // A list and not a flag, so the comparison at the end checks both the answer and that it came
    // once.
    std::vector<bool> answers;
    dialog->requestSecurityLowering(
        shotText("The security of the VNC server vnc.test (port 5900) has been lowered: it used TLS with a checked "
                 "certificate before, this connection offers anonymous TLS (encrypted, identity not checked). Someone may be "
                 "pretending to be the server to read your password and what you type. Nothing has been sent yet.")
            .get(),
        [&](bool accepted) { answers.push_back(accepted); });
    QMessageBox* box = nullptr;
    halvane::test::processQtUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QMessageBox*>(top); found && found->isVisible()) box = found;
        return box != nullptr;
    });
    ASSERT_NE(box, nullptr);
    halvane::test::processQtPending();
    EXPECT_FALSE(halvane::test::writeScreenshot(box, std::string("init-dialog-security-lowered") +
                                                         (dark ? "-dark" : "-light"))
                     .isNull());
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == "Cancel") cancel = button;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    halvane::test::processQtUntil([&] { return !answers.empty(); });
    // Cancel has to reach the callback as false. A box that merely closed would leave the list
    // empty and fail here.
    EXPECT_EQ(answers, std::vector<bool>{false});
}

// Runs the seven tests above once per appearance, fourteen runs in all.
INSTANTIATE_TEST_SUITE_P(Appearances, InitDialogScreenshot, testing::Values(false, true), shotAppearance);
