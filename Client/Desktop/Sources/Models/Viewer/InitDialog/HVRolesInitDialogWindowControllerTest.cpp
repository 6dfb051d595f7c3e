// The connection dialog's window on the recording fake, driven through the real dialog
// controller and bridge: what each message and request shows, the layout arithmetic, keys and
// closing, and the answers that reach the dialog's delegate.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRolesInitDialogWindowController.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> windowTestText(const char* text) { return YString::stringWithUTF8String(text); }
std::string windowTestUTF8(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// The dialog's delegate: one line per operation, secrets as "***" when given.
class DialogRecorder : public YObject, public MHVInitDialogDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    static inline const char kClassNameText[] = "InitDialogWindowDialogRecorder";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    void dialogClose(HVInitDialogController*) override { events.push_back("close"); }
    void dialogCancel(HVInitDialogController*) override { events.push_back("cancel"); }
    void dialogReconnect(HVInitDialogController*) override { events.push_back("reconnect"); }
    void dialogSecurityDataReady(HVInitDialogController*, int32_t type, YString* user, YString* password, bool store) override
    {
        events.push_back("security " + std::to_string(type) + " " + windowTestUTF8(user) + " " + windowTestUTF8(password) +
                         (store ? " store" : ""));
    }
    void dialogSSHKeyPassphraseReady(HVInitDialogController*, YString* passphrase, bool store) override
    {
        events.push_back("sshKey " + windowTestUTF8(passphrase) + (store ? " store" : ""));
    }
    void dialogSSHPasswordReady(HVInitDialogController*, YString* password, bool store) override
    {
        events.push_back("sshPassword " + windowTestUTF8(password) + (store ? " store" : ""));
    }
    void dialogSessionSelectGuest(HVInitDialogController*) override { events.push_back("guest"); }
    void dialogSessionSelectVirtual(HVInitDialogController*) override { events.push_back("virtual"); }
    void dialogSessionSelectRetry(HVInitDialogController*) override { events.push_back("retry"); }
    void dialogRDPAuthDataReady(HVInitDialogController*, YString* user, YString* password, YString* domain, bool store) override
    {
        events.push_back("rdp " + windowTestUTF8(user) + " " + windowTestUTF8(password) + " " + windowTestUTF8(domain) +
                         (store ? " store" : ""));
    }
    void dialogRDPCertificateAccepted(HVInitDialogController*) override { events.push_back("certificate"); }
    void dialogRDPGatewayAuthDataReady(HVInitDialogController*, YString* user, YString* password, YString* domain,
                                       bool store) override
    {
        events.push_back("gateway " + windowTestUTF8(user) + " " + windowTestUTF8(password) + " " + windowTestUTF8(domain) +
                         (store ? " store" : ""));
    }
    void dialogHVPAuthDataReady(HVInitDialogController*, int32_t type, YString* user, YString* password, bool store) override
    {
        events.push_back("hvp " + std::to_string(type) + " " + windowTestUTF8(user) + " " + windowTestUTF8(password) +
                         (store ? " store" : ""));
    }
    void dialogHVPSessionSelected(HVInitDialogController*, YString* sessionID) override
    {
        events.push_back("session " + windowTestUTF8(sessionID));
    }
    std::vector<std::string> events;
};

YSmartPtr<YArray> windowTestNumbers(std::initializer_list<int> values)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (int value : values) array->addObject(YNumber::numberWithInt(value).get());
    return array;
}

YSmartPtr<YDictionary> windowTestSession(const char* name, const char* id)
{
    YSmartPtr<YMutableDictionary> session = YMutableDictionary::dictionary();
    session->setObjectForKey(windowTestText(name).get(), windowTestText("name").get());
    session->setObjectForKey(windowTestText(id).get(), windowTestText("sessionID").get());
    return session;
}

class InitDialogWindow : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        settings->setValueForKey(windowTestText("Office Mac").get(), windowTestText("name").get());
        dialog = YMake<HVInitDialogController>(settings.get(), recorder.get());
        window = YCastPtr<HVRolesInitDialogWindowController>(dialog->window());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        dialog = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    std::string title() const { return windowTestUTF8(window->window()->title()); }
    HVView* dialogContent() const { return window->window()->contentView(); }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
    YSmartPtr<DialogRecorder> recorder = YMake<DialogRecorder>();
    YSmartPtr<HVInitDialogController> dialog;
    HVRolesInitDialogWindowController* window = nullptr;
};

} // namespace

TEST_F(InitDialogWindow, EveryMessageShowsItsViewButtonCloseActionShadeAndTitle)
{
    struct Row {
        const char* name;
        std::function<void()> show;
        std::function<HVView*()> view;
        bool buttonShown;
        const char* buttonTitle; // null: not checked
        int32_t closeAction;
        int32_t shade;
        const char* title;
        const char* authLabel; // null: no auth header
        const char* click;     // what the action button (or the shown view's button) answers
    };
    YSmartPtr<YArray> sessions = YArray::arrayWithObjects({windowTestSession("Desk", "s1").get()});
    std::vector<Row> rows = {
        {"connecting", [&] { dialog->showConnectingMessage(); }, [&] { return window->connectingView(); }, false, nullptr, 0, 1,
         "Office Mac", nullptr, "cancel"},
        {"reconnecting", [&] { dialog->showReconnectingMessage(); }, [&] { return window->connectingView(); }, false, nullptr, 0, 1,
         "Office Mac", nullptr, "cancel"},
        {"progress", [&] { dialog->showProgressBar(windowTestText("Waking up").get()); }, [&] { return window->progressView(); },
         false, nullptr, 0, 1, "Office Mac", nullptr, ""},
        {"error with reconnect", [&] { dialog->showError(windowTestText("Refused").get(), true); },
         [&] { return window->errorView(); }, true, "Reconnect", 1, 0, "Office Mac: Error", nullptr, "reconnect"},
        {"error", [&] { dialog->showError(windowTestText("Refused").get(), false); }, [&] { return window->errorView(); }, true,
         "Close", 1, 0, "Office Mac: Error", nullptr, "close"},
        {"auth error", [&] { dialog->showAuthError(-1, nullptr); }, [&] { return window->errorView(); }, true, "Reconnect", 1, 0,
         "Office Mac: Authentication failed", nullptr, "reconnect"},
        {"security type", [&] { dialog->requestSecurityType(windowTestNumbers({1}).get()); },
         [&] { return window->activeRequester()->view(); }, true, "Connect", 0, 2, "Office Mac: Authentication",
         "Please click Connect to proceed.", "security 1   store"},
        {"ssh passphrase", [&] { dialog->requestSSHKeyPassphrase(); }, [&] { return window->activeRequester()->view(); }, true,
         "Connect", 0, 2, "Office Mac: SSH Authentication", "Please enter SSH key passphrase to proceed.", ""},
        {"ssh password", [&] { dialog->requestSSHPassword(); }, [&] { return window->activeRequester()->view(); }, true, "Connect",
         0, 2, "Office Mac: SSH Authentication", "Please enter SSH password to proceed.", ""},
        {"rdp", [&] { dialog->requestRDPAuth(windowTestText("bob").get(), nullptr, nullptr, false); },
         [&] { return window->activeRequester()->view(); }, true, "Connect", 0, 2, "Office Mac: RDP Authentication",
         "Please provide RDP credentials to proceed.", "rdp bob   store"},
        {"rdp gateway", [&] { dialog->requestRDPGatewayAuth(windowTestText("gw").get(), nullptr, nullptr, false); },
         [&] { return window->activeRequester()->view(); }, true, "Connect", 0, 2, "Office Mac: RDP Gateway Authentication",
         // The user name confirmed in the row before is proposed again.
         "Please provide RDP Gateway credentials to proceed.", "gateway bob   store"},
        {"hvp auth", [&] { dialog->requestHVPAuth(windowTestNumbers({0}).get()); },
         [&] { return window->activeRequester()->view(); }, true, "Connect", 0, 2, "Office Mac: Authentication",
         "Please click Connect to proceed.", "hvp 0   store"},
        {"apple session select", [&] { dialog->requestSessionSelect(windowTestText("anna").get(), nullptr, true, true); },
         [&] { return window->sessionSelectView(); }, false, nullptr, 0, 0, "Office Mac: Session Select", nullptr, ""},
        {"declined", [&] { dialog->showSessionSelectError(); }, [&] { return window->activeView(); }, true, "Retry", 1, 1,
         "Office Mac: Error", nullptr, "retry"},
        {"hvp sessions", [&] { dialog->requestHVPSessionSelect(sessions.get()); }, [&] { return window->activeRequester()->view(); },
         false, nullptr, 0, 0, "Office Mac: Session Select", nullptr, "session s1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        recorder->events.clear();
        row.show();
        HVView* view = row.view();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(window->activeView(), view);
        EXPECT_EQ(view->superview(), window->contentView());
        EXPECT_EQ(window->actionButton()->isHidden(), !row.buttonShown);
        if (row.buttonTitle) EXPECT_EQ(windowTestUTF8(window->actionButton()->title()), row.buttonTitle);
        // Every request for credentials can be cancelled by a button, not only by Escape, and every
        // message whose action tries again has a Close beside it.
        const std::string action = row.buttonTitle ? row.buttonTitle : "";
        const bool asksCredentials = action == "Connect";
        const bool triesAgain = action == "Reconnect" || action == "Retry";
        EXPECT_EQ(window->cancelButton()->isHidden(), !asksCredentials && !triesAgain);
        if (asksCredentials || triesAgain)
            EXPECT_EQ(windowTestUTF8(window->cancelButton()->title()), asksCredentials ? "Cancel" : "Close");
        EXPECT_EQ(window->closeAction(), row.closeAction);
        EXPECT_EQ(window->dialogView()->shadeType(), row.shade);
        EXPECT_EQ(title(), row.title);
        EXPECT_EQ(window->isAuthDialog(), row.authLabel != nullptr);
        EXPECT_EQ(window->authHeaderView()->superview() != nullptr, row.authLabel != nullptr);
        if (row.authLabel) EXPECT_EQ(windowTestUTF8(window->authLabel()->stringValue()), row.authLabel);
        EXPECT_TRUE(window->window()->isVisible());
        // The progress and the Apple session choice answer through their own controls.
        if (std::string(row.click).empty()) continue;
        if (window->actionButton()->isHidden() && view == window->connectingView())
            ASSERT_TRUE(HVFakeUser::click(window->connectingButton()));
        else
            window->requesterEnterPressed();
        ASSERT_FALSE(recorder->events.empty());
        EXPECT_EQ(recorder->events.back(), row.click);
    }
}

// The line above the credentials asks for a choice only where there is one to make.
TEST_F(InitDialogWindow, TheCredentialRequestSaysWhatItAsks)
{
    struct Case {
        std::function<void()> request;
        const char* text;
    } cases[] = {
        {[&] { dialog->requestSecurityType(windowTestNumbers({2}).get()); }, "Please enter the password to proceed."},
        {[&] { dialog->requestSecurityType(windowTestNumbers({30}).get()); }, "Please enter your user name and password to proceed."},
        {[&] { dialog->requestSecurityType(windowTestNumbers({2, 30}).get()); },
         "Please select the authentication type and provide credentials to proceed."},
        {[&] { dialog->requestHVPAuth(windowTestNumbers({6}).get()); }, "Please enter your user name and password to proceed."},
        {[&] { dialog->requestHVPAuth(windowTestNumbers({5}).get()); }, "Please enter the access code to proceed."},
        {[&] { dialog->requestHVPAuth(windowTestNumbers({5, 6}).get()); },
         "Please select the authentication type and provide credentials to proceed."},
    };
    for (const Case& item : cases) {
        item.request();
        EXPECT_EQ(windowTestUTF8(window->authLabel()->stringValue()), item.text);
    }
}

TEST_F(InitDialogWindow, ConnectingAndProgressShowTheirTexts)
{
    dialog->showConnectingMessage();
    EXPECT_EQ(windowTestUTF8(window->connectingLabel()->stringValue()), "Connecting...");
    EXPECT_EQ(windowTestUTF8(window->connectingButton()->title()), "Stop");
    EXPECT_TRUE(window->connectingBar()->isAnimating());
    dialog->showReconnectingMessage();
    EXPECT_EQ(windowTestUTF8(window->connectingLabel()->stringValue()), "Reconnecting...");
    dialog->showProgressBar(windowTestText("Waking up").get());
    EXPECT_EQ(windowTestUTF8(window->progressLabel()->stringValue()), "Waking up");
    dialog->changeProgressBarValue(42);
    EXPECT_EQ(window->progressBar()->doubleValue(), 42);
    EXPECT_EQ(window->activeView(), window->progressView());
    // The name alone titles the window when the entry has one and the text is empty.
    EXPECT_EQ(title(), "Office Mac");
}

TEST_F(InitDialogWindow, LayoutAroundTheActiveViewKeepsTheTopEdge)
{
    YSmartPtr<HVView> hundred = YMake<HVView>(YRect{0, 0, 440, 100});
    window->actionButton()->setHidden(true);
    window->setActiveView(hundred.get(), false);
    YRect frame = window->window()->frame();
    EXPECT_EQ(dialogContent()->frame().width, 480);
    EXPECT_EQ(dialogContent()->frame().height, 140);
    EXPECT_EQ(frame.height, 140);
    EXPECT_TRUE(YEqualRects(window->contentView()->frame(), YRect{20, 20, 480, 100}));
    double top = frame.y + frame.height;

    window->actionButton()->setHidden(false);
    window->updateLayout();
    EXPECT_EQ(dialogContent()->frame().height, 180);
    EXPECT_TRUE(YEqualRects(window->contentView()->frame(), YRect{20, 61, 480, 100}));
    frame = window->window()->frame();
    EXPECT_EQ(frame.height, 180);
    EXPECT_EQ(frame.y + frame.height, top);

    // The auth header adds its height and sits at the top.
    window->setActiveView(hundred.get(), true);
    EXPECT_EQ(dialogContent()->frame().height, 180 + 85);
    EXPECT_EQ(window->authHeaderView()->frame().y, 180);
    EXPECT_EQ(window->window()->frame().y + window->window()->frame().height, top);
    // Without a view the container is 440 by 1.
    window->setActiveView(nullptr, false);
    EXPECT_EQ(window->contentView()->frame().height, 1);
}

TEST_F(InitDialogWindow, ErrorViewFollowsTheHeightOfItsText)
{
    struct Case {
        double textHeight;
        double viewHeight;
        double labelY;
    } cases[] = {{17, 48, 17.5}, {60, 64, 4}};
    for (const Case& item : cases) {
        std::string text = "error of height " + std::to_string(static_cast<int>(item.textHeight));
        fake->setWrappedTextHeight(text, item.textHeight);
        dialog->showError(windowTestText(text.c_str()).get(), false);
        EXPECT_EQ(window->errorView()->frame().height, item.viewHeight) << text;
        EXPECT_TRUE(YEqualRects(window->errorLabel()->frame(), YRect{66, item.labelY, 376, item.textHeight})) << text;
    }
    // A multi-line text of 10 KB: the view grows with it and the window keeps its top on the
    // screen.
    std::string longText;
    while (longText.size() < 10 * 1024) longText += "The server closed the connection while reading.\n";
    dialog->showError(windowTestText(longText.c_str()).get(), true);
    EXPECT_GT(window->errorView()->frame().height, 900);
    EXPECT_EQ(windowTestUTF8(window->errorLabel()->stringValue()), longText);
    YRect frame = window->window()->frame();
    YRect visible = fake->screens().screenVisibleFrame(0);
    EXPECT_LE(frame.y + frame.height, visible.y + visible.height);
    EXPECT_GE(frame.y + frame.height, visible.y);
}

TEST_F(InitDialogWindow, ShadeTwoPaintsTheHeaderBandAndItsShadow)
{
    dialog->requestSSHPassword();
    double height = dialogContent()->frame().height;
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(window->dialogView());
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].op, "fill");
    EXPECT_TRUE(YEqualRects(drawn[0].rect, YRect{0, height - 85, 480, 85}));
    EXPECT_EQ(drawn[0].color, HVColor::initDialogAuthHeaderColor());
    // Three rows of the 3-point gradient under the band, darkening downwards.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(YEqualRects(drawn[1 + row].rect, YRect{0, height - 86 - row, 480, 1}));
    EXPECT_NE(drawn[1].color, drawn[3].color);
    dialog->showConnectingMessage();
    for (const HVFakeDrawing& drawing : HVFakeBackend::draw(window->dialogView())) EXPECT_NE(drawing.op, "fill");
}

TEST_F(InitDialogWindow, ReturnClicksTheActionButtonOnlyWhileEnabled)
{
    dialog->requestSecurityType(windowTestNumbers({30}).get());
    auto* requester = YCastPtr<HVPasswordRequesterViewController>(window->activeRequester());
    ASSERT_NE(requester, nullptr);
    EXPECT_FALSE(window->actionButton()->isEnabled());
    HVFakeUser::pressKey(dialogContent(), HVInitDialog::kReturnKeyCode, 0, 0);
    EXPECT_TRUE(recorder->events.empty());
    HVFakeUser::type(requester->usernameField(), "anna");
    EXPECT_TRUE(window->actionButton()->isEnabled());
    HVFakeUser::pressKey(dialogContent(), HVInitDialog::kReturnKeyCode, 0, 0);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"security 30 anna  store"}));
    // Answered: the requester stays, disabled, and so does the button.
    EXPECT_FALSE(requester->usernameField()->isEnabled());
    EXPECT_FALSE(window->actionButton()->isEnabled());

    // The HVP session list: the hidden button answers with the first other session.
    YSmartPtr<YArray> sessions = YArray::arrayWithObjects({windowTestSession("One", "first").get(), windowTestSession("Two", "second").get()});
    dialog->requestHVPSessionSelect(sessions.get());
    EXPECT_TRUE(window->actionButton()->isHidden());
    EXPECT_TRUE(window->window()->performKeyEquivalent("\r"));
    EXPECT_EQ(recorder->events.back(), "session first");
    // A click on a session answers at once with that session.
    dialog->requestHVPSessionSelect(sessions.get());
    auto* list = YCastPtr<HVHVPSSRequesterViewController>(window->activeRequester());
    ASSERT_TRUE(HVFakeUser::click(list->buttons().back().get()));
    EXPECT_EQ(recorder->events.back(), "session second");
}

TEST_F(InitDialogWindow, EscapeAndTheCloseBoxCancelWhileConnectingAndCloseAfterAnError)
{
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void()> dismiss;
        const char* expected;
    } cases[] = {
        {"escape while connecting", [&] { dialog->showConnectingMessage(); },
         [&] { HVFakeUser::pressKey(dialogContent(), HVInitDialog::kEscapeKeyCode, 0, 0); }, "cancel"},
        {"close box while connecting", [&] { dialog->showConnectingMessage(); }, [&] { HVFakeUser::clickCloseBox(window->window()); },
         "cancel"},
        // Escape that no field took, as the toolkit hands it to the window.
        {"escape key equivalent after an error", [&] { dialog->showError(windowTestText("gone").get(), true); },
         [&] { EXPECT_TRUE(window->window()->performKeyEquivalent("\x1b")); }, "close"},
        {"escape after an error", [&] { dialog->showError(windowTestText("gone").get(), true); },
         [&] { HVFakeUser::pressKey(dialogContent(), HVInitDialog::kEscapeKeyCode, 0, 0); }, "close"},
        {"close box after an error", [&] { dialog->showError(windowTestText("gone").get(), false); },
         [&] { HVFakeUser::clickCloseBox(window->window()); }, "close"},
        {"close box after an error with reconnect", [&] { dialog->showError(windowTestText("gone").get(), true); },
         [&] { HVFakeUser::clickCloseBox(window->window()); }, "close"},
        {"close box after a failed login", [&] { dialog->showAuthError(-1, windowTestText("Authentication failure").get()); },
         [&] { HVFakeUser::clickCloseBox(window->window()); }, "close"},
        {"close button after a failed login", [&] { dialog->showAuthError(-1, windowTestText("Authentication failure").get()); },
         [&] { ASSERT_TRUE(HVFakeUser::click(window->cancelButton())); }, "close"},
        {"escape in a requester's field", [&] { dialog->requestSSHPassword(); },
         [&] { HVFakeUser::command(window->activeRequester()->passwordField(), "cancelOperation:"); }, "cancel"},
        {"cancel button of the password request", [&] { dialog->requestSecurityType(windowTestNumbers({2}).get()); },
         [&] { ASSERT_TRUE(HVFakeUser::click(window->cancelButton())); }, "cancel"},
        {"cancel button of the rdp request", [&] { dialog->requestRDPAuth(windowTestText("bob").get(), nullptr, nullptr, false); },
         [&] { ASSERT_TRUE(HVFakeUser::click(window->cancelButton())); }, "cancel"},
    };
    for (const Case& item : cases) {
        recorder->events.clear();
        item.show();
        item.dismiss();
        EXPECT_EQ(recorder->events, (std::vector<std::string>{item.expected})) << item.name;
        EXPECT_FALSE(window->window()->isVisible()) << item.name;
    }
    // Closed by the dialog itself (the first framebuffer), the window reports nothing.
    recorder->events.clear();
    dialog->showConnectingMessage();
    dialog->closeWindow();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(window->window()->isVisible());
}

TEST_F(InitDialogWindow, FailedLoginProposesTheUserNameTypedBefore)
{
    settings->setAppleUsername(windowTestText("stored").get(), nullptr);
    dialog->requestSecurityType(windowTestNumbers({30}).get());
    auto* requester = YCastPtr<HVPasswordRequesterViewController>(window->activeRequester());
    EXPECT_EQ(windowTestUTF8(requester->usernameField()->stringValue()), "stored");
    HVFakeUser::replaceText(requester->usernameField(), "typed");
    HVFakeUser::type(requester->passwordField(), "wrong");
    ASSERT_TRUE(HVFakeUser::click(window->actionButton()));
    EXPECT_EQ(recorder->events.back(), "security 30 typed wrong store");
    dialog->showAuthError(-1, nullptr);
    dialog->requestSecurityType(windowTestNumbers({30}).get());
    requester = YCastPtr<HVPasswordRequesterViewController>(window->activeRequester());
    EXPECT_EQ(windowTestUTF8(requester->usernameField()->stringValue()), "typed");
    // The user name is filled in, the password not: the password takes the keyboard.
    EXPECT_EQ(window->window()->firstResponder(), requester->passwordField());
    // The RDP request proposes it too.
    dialog->requestRDPAuth(windowTestText("other").get(), nullptr, nullptr, true);
    EXPECT_EQ(windowTestUTF8(window->activeRequester()->username().get()), "typed");
}

TEST_F(InitDialogWindow, AppleSessionSelectTexts)
{
    struct Case {
        const char* consoleUser;
        bool wouldAsk;
        bool wouldLogin;
        const char* label;
        const char* guestHint;
        const char* virtualHint;
        const char* image;
    } cases[] = {
        {"anna", true, true, "\"anna\" is currently using the display on \"Office Mac\"",
         "\"anna\" will be asked to grant permission and will be able to see all activity.",
         "Log in without interrupting \"anna\".", "IDSessionSelectVirtualLogin"},
        {"", false, false, "Remote user is currently using the display on \"Office Mac\"",
         "Share display with Remote user and see all activity.",
         "Log in as \"bob\" without interrupting Remote user and view your desktop.", "IDSessionSelectVirtual"},
        {"N/A", false, true, "\"N/A\" is currently using the display on \"Office Mac\"",
         "Share display with \"N/A\" and see all activity.", "Log in without interrupting \"N/A\".", "IDSessionSelectVirtualLogin"},
    };
    for (const Case& item : cases) {
        window->requestSessionSelect(windowTestText(item.consoleUser).get(), windowTestText("bob").get(), item.wouldAsk,
                                     item.wouldLogin);
        EXPECT_EQ(windowTestUTF8(window->sessionSelectLabel()->stringValue()), item.label);
        EXPECT_EQ(windowTestUTF8(window->sessionSelectGuestHint()->stringValue()), item.guestHint);
        EXPECT_EQ(windowTestUTF8(window->sessionSelectVirtualHint()->stringValue()), item.virtualHint);
        ASSERT_NE(window->sessionSelectVirtualImage()->image(), nullptr);
        EXPECT_EQ(windowTestUTF8(window->sessionSelectVirtualImage()->image()->name()), item.image);
        EXPECT_TRUE(window->sessionSelectGuestButton()->isEnabled());
    }
    recorder->events.clear();
    ASSERT_TRUE(HVFakeUser::click(window->sessionSelectVirtualButton()));
    EXPECT_FALSE(window->sessionSelectGuestButton()->isEnabled());
    EXPECT_FALSE(window->sessionSelectVirtualButton()->isEnabled());
    dialog->requestSessionSelect(windowTestText("anna").get(), nullptr, true, true);
    ASSERT_TRUE(HVFakeUser::click(window->sessionSelectGuestButton()));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"virtual", "guest"}));

    dialog->showSessionSelectError();
    auto* declined = YCastPtr<HVTextField>(window->activeView());
    ASSERT_NE(declined, nullptr);
    EXPECT_TRUE(YEqualRects(declined->frame(), YRect{0, 0, 440, 22}));
    EXPECT_EQ(windowTestUTF8(declined->stringValue()), "Your request was declined");
    EXPECT_EQ(declined->textStyle().fontSize, 14);
    EXPECT_EQ(declined->textStyle().alignment, HVTextAlignment::center);
    EXPECT_FALSE(declined->isEditable());
}
