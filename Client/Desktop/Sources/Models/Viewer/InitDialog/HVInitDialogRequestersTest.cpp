// The connection dialog's requesters on the recording fake: their layouts, the fields each type
// brings, what is pre-filled and focused, validity, and the keys and clicks that reach the
// delegate; the save switch while no keyring is running.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVSSHPasswordRequesterViewController.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> requestersText(const char* text) { return YString::stringWithUTF8String(text); }

// A null string turns into "<null>", so a comparison can tell a missing value from an empty one
// and fails with a readable message.
std::string requestersUTF8(const YString* text) { return text ? text->UTF8String() : "<null>"; }

// Keeps the delegate calls in the order they came, each as one word, so a test can compare the
// whole sequence and notice an extra or misplaced call. A validity call is stored by its result,
// "valid" or "invalid".
class RequesterRecorder : public HVInitDialogRequesterDelegate {
public:
    void requesterHeightChanged() override { events.push_back("height"); }
    void requesterValid(bool valid) override { events.push_back(valid ? "valid" : "invalid"); }
    void requesterEnterPressed() override { events.push_back("enter"); }
    void requesterEscPressed() override { events.push_back("esc"); }
    std::vector<std::string> events;
};

// Type lists travel in the properties as arrays of number objects; {1, 30} becomes an array of two
// YNumber values in that order.
YSmartPtr<YArray> requestersNumbers(std::initializer_list<int> values)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (int value : values) array->addObject(YNumber::numberWithInt(value).get());
    return array;
}

// The shared keychain is one in memory from the start, so a test can take its keyring away.
class RequestersKeychainEnvironment : public testing::Environment {
public:
    static YObject* create() { return new halvane::test::RecordingKeychain(); }
    void SetUp() override
    {
        // The class is registered under YKeychain's own name, so YKeychain::sharedKeychain, as
        // used by makeSaveSwitch, yields the recording one. The last test casts the shared
        // keychain back to this class and depends on it.
        YClassFactory::sharedFactory()->registerImplementation(halvane::test::RecordingKeychain::kClassName,
                                                              YKeychain::kClassName, &create, -1);
    }
};
// Registered during static initialisation, so that googletest runs SetUp before the first test.
// googletest owns the environment and deletes it.
testing::Environment* const gRequestersKeychainEnvironment = testing::AddGlobalTestEnvironment(new RequestersKeychainEnvironment);

// googletest makes a new fixture object for each test, so the settings and the recorded events
// start empty and nothing carries over from one test to the next.
class Requesters : public testing::Test {
protected:
    void SetUp() override { fake = HVFakeBackend::install(); }
    void TearDown() override { HVUIBackend::setShared(nullptr); }

    // Properties for a VNC requester that offers the given security types in that order, with the
    // save switch shown and wanted on. They refer to the fixture's settings, so a test fills in
    // stored names and passwords before it makes the requester.
    YSmartPtr<YMutableDictionary> vncProperties(std::initializer_list<int> types)
    {
        YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
        properties->setObjectForKey(settings.get(), requestersText("settings").get());
        properties->setObjectForKey(requestersNumbers(types).get(), requestersText("availableTypes").get());
        properties->setBoolForKey(true, requestersText("showSaveCredentialsSwitch").get());
        properties->setBoolForKey(true, requestersText("shouldSaveCredentials").get());
        return properties;
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<RFBSettings> settings = YMake<RFBSettings>();
    RequesterRecorder recorder;
};

void expectFrame(HVView* view, YRect expected, const char* what)
{
    // A failed ASSERT leaves only this helper, not the calling test, so the null test here
    // protects the frame call below and the test then goes on.
    ASSERT_NE(view, nullptr) << what;
    YRect frame = view->frame();
    EXPECT_TRUE(YEqualRects(frame, expected)) << what << ": (" << frame.x << ", " << frame.y << ", " << frame.width << ", "
                                              << frame.height << ")";
}

void expectSize(HVView* view, double width, double height)
{
    EXPECT_EQ(view->frame().width, width);
    EXPECT_EQ(view->frame().height, height);
}

} // namespace

// With a single type there is a label in place of the radio buttons. Rows are placed upwards from
// y = 0: the two switches at 0 and 20, the password field at 46 and the type label at 82, whose
// top edge 82 + 24 = 106 is the view's height.
TEST_F(Requesters, VNCPasswordAloneStacksItsRowsFromTheBottom)
{
    settings->setVncPassword(requestersText("stored").get());
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(vncProperties({2}).get());
    requester->setDelegate(&recorder);
    // This call builds the controls; before it the accessors used below would give null.
    HVView* view = requester->view();
    expectSize(view, 440, 106);
    expectFrame(requester->showPasswordSwitch(), YRect{120, 0, 320, 18}, "show password");
    expectFrame(requester->storeAuthSwitch(), YRect{120, 20, 320, 18}, "save");
    expectFrame(requester->passwordLabel(), YRect{0, 45, 116, 22}, "password label");
    expectFrame(requester->passwordField(), YRect{120, 46, 320, 24}, "password field");
    expectFrame(requester->singleTypeLabel(), YRect{120, 82, 320, 24}, "type label");
    expectFrame(requester->hintLabel(), YRect{0, 82, 116, 24}, "hint");
    EXPECT_EQ(requestersUTF8(requester->singleTypeLabel()->stringValue()), "with VNC password");
    EXPECT_EQ(requestersUTF8(requester->hintLabel()->stringValue()), "Connect:");
    EXPECT_EQ(requestersUTF8(requester->storeAuthSwitch()->title()), "Save password");
    EXPECT_EQ(requester->radioButtons(), nullptr);
    EXPECT_EQ(requester->usernameField(), nullptr);
    EXPECT_TRUE(requester->passwordField()->isSecure());
    EXPECT_EQ(requestersUTF8(requester->password().get()), "stored");
    // The password field takes the keyboard although it is already filled, as there is no user
    // name row to prefer.
    EXPECT_EQ(requester->focusTarget(), requester->passwordField());
    EXPECT_TRUE(requester->storeAuth());
    EXPECT_EQ(requester->selectedSecurityType(), 2);
    // The stored password is enough for complete input; with type 2 no user name is asked for.
    EXPECT_TRUE(requester->validateControls());
    EXPECT_EQ(requestersUTF8(requester->username().get()), "");
}

// Type 1 needs no input and type 30 needs a user name and a password, so going from the first to
// the second shows rows being added, filled and laid out again.
TEST_F(Requesters, VNCChoosingATypeAddsItsRowsFilledFromTheEntry)
{
    settings->setAppleUsername(requestersText("anna").get(), requestersText("apple-secret").get());
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(vncProperties({1, 30}).get());
    requester->setDelegate(&recorder);
    HVView* view = requester->view();
    HVInitDialogRadioMatrix* matrix = requester->radioButtons();
    ASSERT_NE(matrix, nullptr);
    ASSERT_EQ(matrix->numberOfRows(), 2);
    EXPECT_EQ(requestersUTF8(matrix->cellAtRow(0)->title()), "with no security");
    EXPECT_EQ(requestersUTF8(matrix->cellAtRow(1)->title()), "with macOS login");
    // The first type offered is the one selected at the start, so the order of the list matters.
    EXPECT_EQ(matrix->selectedRow(), 0);
    EXPECT_TRUE(matrix->cellAtRow(0)->state());
    EXPECT_EQ(requester->usernameField(), nullptr);
    EXPECT_EQ(requester->passwordField(), nullptr);
    // With no password to keep or show, the switches still exist but are hidden and take no room
    // in the layout, which is why the height below is just 2 * 21 = 42.
    EXPECT_TRUE(requester->storeAuthSwitch()->isHidden());
    EXPECT_TRUE(requester->showPasswordSwitch()->isHidden());
    EXPECT_TRUE(requester->validateControls());
    // Only the matrix: two rows of 21 points.
    expectFrame(matrix, YRect{120, 0, 320, 42}, "matrix");
    EXPECT_EQ(view->frame().height, 42);

    // Drops whatever was reported while the view was built, so the list compared below holds only
    // the effects of the click.
    recorder.events.clear();
    ASSERT_TRUE(HVFakeUser::click(matrix->cellAtRow(1)));
    EXPECT_EQ(requester->selectedSecurityType(), 30);
    EXPECT_FALSE(matrix->cellAtRow(0)->state());
    ASSERT_NE(requester->usernameField(), nullptr);
    EXPECT_EQ(requestersUTF8(requester->usernameField()->stringValue()), "anna");
    EXPECT_EQ(requestersUTF8(requester->passwordField()->stringValue()), "apple-secret");
    EXPECT_EQ(requestersUTF8(requester->usernameLabel()->stringValue()), "Username:");
    EXPECT_FALSE(requester->storeAuthSwitch()->isHidden());
    // Both pre-filled: the user name row takes the keyboard.
    EXPECT_EQ(requester->focusTarget(), requester->usernameField());
    // The height goes from 42 to 156 and is reported first, then validity for the new type. It is
    // valid at once because both fields came filled from the settings.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"height", "valid"}));
    // Switches 0 and 20, password row at 46, user name at 78, the matrix above them.
    expectFrame(requester->usernameField(), YRect{120, 78, 320, 24}, "user name field");
    // The user name field ends at 78 + 24 = 102, and 12 points above it the matrix starts at 114.
    // Its top, 114 + 42 = 156, is the new view height.
    expectFrame(matrix, YRect{120, 114, 320, 42}, "matrix");
    // The hint is lined up with the top row of the matrix and not with its bottom: 132 + 24 = 156.
    expectFrame(requester->hintLabel(), YRect{0, 132, 116, 24}, "hint");
    EXPECT_EQ(view->frame().height, 156);

    // Emptied, the user name makes the input incomplete.
    HVFakeUser::replaceText(requester->usernameField(), "");
    EXPECT_EQ(recorder.events.back(), "invalid");
}

// What the user typed outranks the name stored for a type. Type 113 has the stored name
// "windows-user", which would show up after the first click if the fields were simply filled from
// the settings again.
TEST_F(Requesters, VNCTypedUserNameSurvivesTypeChanges)
{
    settings->setUltraUsername(requestersText("windows-user").get(), nullptr);
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(vncProperties({30, 113}).get());
    requester->view();
    HVFakeUser::replaceText(requester->usernameField(), "typed");
    ASSERT_TRUE(HVFakeUser::click(requester->radioButtons()->cellAtRow(1)));
    EXPECT_EQ(requestersUTF8(requester->usernameField()->stringValue()), "typed");
    // Going back to the first type also keeps the typed text, so it is carried over on each change
    // and not just once.
    ASSERT_TRUE(HVFakeUser::click(requester->radioButtons()->cellAtRow(0)));
    EXPECT_EQ(requestersUTF8(requester->usernameField()->stringValue()), "typed");

    // The dialog's old user name wins over the stored one, also when it is empty.
    YSmartPtr<YMutableDictionary> properties = vncProperties({113});
    // The key is present with an empty value, which counts as a given name: the stored
    // "windows-user" is not used as a fallback. Only a missing key would lead to the stored name.
    properties->setObjectForKey(YString::string().get(), requestersText("oldUsername").get());
    YSmartPtr<HVPasswordRequesterViewController> again = YMake<HVPasswordRequesterViewController>(properties.get());
    again->view();
    EXPECT_EQ(requestersUTF8(again->usernameField()->stringValue()), "");
    // Given is not the same as complete: the empty name is accepted as the pre-filled value but
    // still fails validation.
    EXPECT_FALSE(again->validateControls());
    // A pre-filled (empty) user name without a password sends the keyboard to the password.
    EXPECT_EQ(again->focusTarget(), again->passwordField());
}

// The password field gets the keyboard in just one of the four cases, when a user name is stored
// and a password is not. With both, with neither or with only a password it goes to the user name
// field.
TEST_F(Requesters, VNCFocusFollowsWhatIsPrefilled)
{
    struct Case {
        const char* username;
        const char* password;
        bool passwordFocused;
    } cases[] = {{"anna", nullptr, true}, {nullptr, nullptr, false}, {"anna", "secret", false}, {nullptr, "secret", false}};
    for (const Case& item : cases) {
        // New settings for each case, made before vncProperties reads the member; otherwise "anna"
        // from the first case would still be stored in the second.
        settings = YMake<RFBSettings>();
        if (item.username) settings->setAppleUsername(requestersText(item.username).get(), nullptr);
        if (item.password) settings->setApplePassword(requestersText(item.password).get());
        YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(vncProperties({30}).get());
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 480, 200});
        // focusTextField reaches the first responder through the view's window, so without this
        // step it would have no effect and the check below would prove nothing.
        window->contentView()->addSubview(requester->view());
        requester->focusTextField();
        HVView* expected = item.passwordFocused ? static_cast<HVView*>(requester->passwordField()) : requester->usernameField();
        EXPECT_EQ(window->firstResponder(), expected) << (item.username ? item.username : "-") << " " << (item.password ? item.password : "-");
    }
}

// One entry is a number with no known type, the other is not a number at all. Both keep their row,
// so row numbers still match the list, but they bring no fields, and input without fields counts
// as complete.
TEST_F(Requesters, UnknownAndMalformedTypesHaveNoFields)
{
    YSmartPtr<YMutableDictionary> properties = vncProperties({});
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    types->addObject(YNumber::numberWithInt(77).get());
    types->addObject(requestersText("not a number").get());
    // Replaces the empty list that vncProperties put under the same key.
    properties->setObjectForKey(types.get(), requestersText("availableTypes").get());
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(properties.get());
    requester->view();
    EXPECT_EQ(requestersUTF8(requester->radioButtons()->cellAtRow(0)->title()), "Unknown");
    EXPECT_EQ(requestersUTF8(requester->radioButtons()->cellAtRow(1)->title()), "Unknown");
    EXPECT_EQ(requester->passwordField(), nullptr);
    EXPECT_TRUE(requester->validateControls());
    // There is no password field here, so the answer is the empty string and not null; the owner
    // can read it without a test.
    EXPECT_EQ(requestersUTF8(requester->password().get()), "");
    // No types at all (the dispatcher never asks so): an empty label and nothing to fill in.
    YSmartPtr<HVHVPPasswordRequesterViewController> none = YMake<HVHVPPasswordRequesterViewController>(nullptr);
    none->view();
    EXPECT_EQ(requestersUTF8(none->singleTypeLabel()->stringValue()), "");
    EXPECT_TRUE(none->validateControls());
}

// Type 5 asks for an access code alone, type 6 for a user name and password. The label, the switch
// title and the prompt follow the type. These numbers are a different set from the VNC ones: 2
// means "by asking for observe" here and "with VNC password" there.
TEST_F(Requesters, HVPAccessCodeAndSystemLogon)
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(requestersNumbers({5}).get(), requestersText("authTypes").get());
    properties->setBoolForKey(true, requestersText("showSaveCredentialsSwitch").get());
    YSmartPtr<HVHVPPasswordRequesterViewController> code = YMake<HVHVPPasswordRequesterViewController>(properties.get());
    code->view();
    EXPECT_EQ(requestersUTF8(code->singleTypeLabel()->stringValue()), "with Access Code");
    EXPECT_EQ(requestersUTF8(code->passwordLabel()->stringValue()), "Access Code:");
    EXPECT_EQ(requestersUTF8(code->showPasswordSwitch()->title()), "Show access code");
    EXPECT_STREQ(code->promptText(), "Please enter the access code to proceed.");
    EXPECT_EQ(code->usernameField(), nullptr);
    // An empty access code is accepted as complete, unlike the empty passphrase in the SSH test.
    EXPECT_TRUE(code->validateControls());
    EXPECT_EQ(requestersUTF8(code->storeAuthSwitch()->title()), "Save credentials");
    // The properties show the save switch but do not ask for it to be on, so it starts off.
    EXPECT_FALSE(code->storeAuth());

    // The dictionary is reused with a new type list. A new requester is made from it, and the
    // first one is not looked at again.
    properties->setObjectForKey(requestersNumbers({6, 2, 99}).get(), requestersText("authTypes").get());
    properties->setObjectForKey(requestersText("admin").get(), requestersText("oldUsername").get());
    YSmartPtr<HVHVPPasswordRequesterViewController> logon = YMake<HVHVPPasswordRequesterViewController>(properties.get());
    logon->view();
    EXPECT_EQ(requestersUTF8(logon->radioButtons()->cellAtRow(0)->title()), "with System Logon");
    EXPECT_EQ(requestersUTF8(logon->radioButtons()->cellAtRow(1)->title()), "by asking for observe");
    EXPECT_EQ(requestersUTF8(logon->radioButtons()->cellAtRow(2)->title()), "Unknown");
    EXPECT_EQ(requestersUTF8(logon->usernameField()->stringValue()), "admin");
    EXPECT_EQ(requestersUTF8(logon->passwordField()->stringValue()), "");
    // The user name is given and the password is not, so the keyboard goes to the password, by the
    // same rule as for VNC.
    EXPECT_EQ(logon->focusTarget(), logon->passwordField());
    EXPECT_EQ(logon->selectedAuthType(), 6);
    EXPECT_EQ(requestersUTF8(logon->showPasswordSwitch()->title()), "Show password");
}

// Fields are tried in the order user name, password, domain, and the first one passed as null gets
// the keyboard. When all three are given it goes back to the user name, as in the last case.
TEST_F(Requesters, RDPFormFocusesTheFirstFieldNotGiven)
{
    struct Case {
        const char* username;
        const char* password;
        const char* domain;
        const char* focused;
    } cases[] = {{nullptr, "p", "d", "username"}, {"u", nullptr, "d", "password"}, {"u", "p", nullptr, "domain"}, {"u", "p", "d", "username"}};
    for (const Case& item : cases) {
        // Null stands for a value that was not given, which differs from an empty string.
        auto optional = [](const char* text) { return text ? requestersText(text) : nullptr; };
        YSmartPtr<HVRDPPasswordRequesterViewController> requester = YMake<HVRDPPasswordRequesterViewController>(
            optional(item.username).get(), optional(item.password).get(), optional(item.domain).get(), true);
        requester->view();
        HVView* expected = std::string(item.focused) == "username" ? static_cast<HVView*>(requester->usernameField())
                           : std::string(item.focused) == "password" ? static_cast<HVView*>(requester->passwordField())
                                                                     : requester->domainField();
        EXPECT_EQ(requester->focusTarget(), expected) << item.focused;
    }
    YSmartPtr<HVRDPPasswordRequesterViewController> requester =
        YMake<HVRDPPasswordRequesterViewController>(nullptr, requestersText("p").get(), requestersText("CORP").get(), false);
    requester->setDelegate(&recorder);
    // The argument calls view, which builds the fields the next lines read. The three fields stand
    // 32 points apart at 110, 78 and 46, and the top one ends at 110 + 24 = 134, the height
    // expected here.
    expectSize(requester->view(), 440, 134);
    expectFrame(requester->usernameField(), YRect{80, 110, 360, 24}, "user name");
    expectFrame(requester->passwordField(), YRect{80, 78, 360, 24}, "password");
    expectFrame(requester->domainField(), YRect{80, 46, 360, 24}, "domain");
    expectFrame(requester->storeAuthSwitch(), YRect{80, 20, 360, 18}, "save");
    expectFrame(requester->showPasswordSwitch(), YRect{80, 0, 360, 18}, "show");
    EXPECT_FALSE(requester->storeAuth());
    // The password and domain are there, so the missing user name alone makes the input
    // incomplete.
    EXPECT_FALSE(requester->validateControls());
    HVFakeUser::type(requester->usernameField(), "bob");
    // One event for three letters: the fake user enters "bob" as a single change. It also shows
    // that building the view reported nothing to the delegate.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"valid"}));
    EXPECT_EQ(requestersUTF8(requester->domain().get()), "CORP");
    // The user name and domain fields are unknown to the base class, so these checks show that the
    // RDP requester disables its own fields as well as the shared controls.
    requester->disableControls();
    EXPECT_FALSE(requester->usernameField()->isEnabled());
    EXPECT_FALSE(requester->domainField()->isEnabled());
    EXPECT_FALSE(requester->storeAuthSwitch()->isEnabled());
}

// The multi viewer switch takes the lowest row and lifts everything else by 20 points: the field
// stands at 64 instead of 44 and the view is 88 high instead of 68.
TEST_F(Requesters, SSHRowsWithAndWithoutTheMultiViewerSwitch)
{
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setBoolForKey(true, requestersText("isKeyPassphraseRequester").get());
    properties->setBoolForKey(true, requestersText("isMultiViewer").get());
    properties->setBoolForKey(true, requestersText("useTheseCredentials").get());
    properties->setBoolForKey(true, requestersText("needStoreAuth").get());
    YSmartPtr<HVSSHPasswordRequesterViewController> multi = YMake<HVSSHPasswordRequesterViewController>(properties.get());
    multi->setDelegate(&recorder);
    expectSize(multi->view(), 440, 88);
    EXPECT_EQ(requestersUTF8(multi->label()->stringValue()), "Key passphrase:");
    // The label is as wide as its text, so the left edge of the other controls is not a fixed
    // number. It is computed from the label plus a gap of 4, and the controls fill the rest of the
    // 440 points.
    double x = multi->label()->frame().width + 4;
    expectFrame(multi->passwordField(), YRect{x, 64, 440 - x, 24}, "passphrase");
    expectFrame(multi->storeAuthSwitch(), YRect{x, 40, 440 - x, 18}, "save");
    expectFrame(multi->showPasswordSwitch(), YRect{x, 20, 440 - x, 18}, "show");
    expectFrame(multi->useTheseCredentialsSwitch(), YRect{x, 0, 440 - x, 18}, "remaining");
    EXPECT_EQ(multi->label()->frame().y, 68);
    EXPECT_TRUE(multi->useTheseCredentials());
    EXPECT_TRUE(multi->storeAuth());
    // An empty passphrase is incomplete, and a single character is enough to change that.
    EXPECT_FALSE(multi->validateControls());
    HVFakeUser::type(multi->passwordField(), "x");
    EXPECT_TRUE(multi->validateControls());

    // Null properties mean that each flag reads as false: the label falls back to "Password:",
    // saving is off and the extra switch is not made at all.
    YSmartPtr<HVSSHPasswordRequesterViewController> single = YMake<HVSSHPasswordRequesterViewController>(nullptr);
    expectSize(single->view(), 440, 68);
    EXPECT_EQ(requestersUTF8(single->label()->stringValue()), "Password:");
    EXPECT_EQ(single->passwordField()->frame().y, 44);
    EXPECT_EQ(single->useTheseCredentialsSwitch(), nullptr);
    EXPECT_FALSE(single->storeAuth());
    EXPECT_EQ(single->focusTarget(), single->passwordField());
}

TEST_F(Requesters, ShowPasswordSwapsTheFieldKeepingTextAndFrame)
{
    YSmartPtr<HVSSHPasswordRequesterViewController> requester = YMake<HVSSHPasswordRequesterViewController>(nullptr);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 480, 100});
    window->contentView()->addSubview(requester->view());
    HVFakeUser::type(requester->passwordField(), "hunter2");
    // A strong reference, since the requester lets go of this field during the swap and the test
    // still asks for its address and its superview afterwards.
    YSmartPtr<HVTextField> before = requester->passwordField();
    YRect frame = before->frame();
    ASSERT_TRUE(HVFakeUser::click(requester->showPasswordSwitch()));
    HVTextField* plain = requester->passwordField();
    // A different object, not the same field with another setting, which is why pointers to the
    // password field must be fetched again after each click.
    EXPECT_NE(plain, before.get());
    EXPECT_FALSE(plain->isSecure());
    EXPECT_EQ(requestersUTF8(plain->stringValue()), "hunter2");
    EXPECT_TRUE(YEqualRects(plain->frame(), frame));
    EXPECT_EQ(plain->superview(), requester->view());
    EXPECT_EQ(before->superview(), nullptr);
    EXPECT_EQ(plain->textStyle().fontSize, 13);
    // The new field must not pull the keyboard to itself when the user only wanted to see the
    // text.
    EXPECT_NE(window->firstResponder(), plain);
    // The second click goes the other way and makes a third field. The text has then been copied
    // twice and must still be whole.
    ASSERT_TRUE(HVFakeUser::click(requester->showPasswordSwitch()));
    EXPECT_TRUE(requester->passwordField()->isSecure());
    EXPECT_EQ(requestersUTF8(requester->password().get()), "hunter2");
}

// Three different fields are used on purpose, because each must have the requester as its
// delegate. A selector the requester does not handle gives false and leaves no event.
TEST_F(Requesters, ReturnAndEscapeInAFieldReachTheDelegate)
{
    YSmartPtr<HVRDPPasswordRequesterViewController> requester = YMake<HVRDPPasswordRequesterViewController>(nullptr, nullptr, nullptr, false);
    requester->setDelegate(&recorder);
    requester->view();
    EXPECT_TRUE(HVFakeUser::command(requester->domainField(), "insertNewline:"));
    EXPECT_TRUE(HVFakeUser::command(requester->passwordField(), "cancelOperation:"));
    EXPECT_FALSE(HVFakeUser::command(requester->usernameField(), "moveLeft:"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"enter", "esc"}));
}

namespace {

// A null name or id leaves its key out of the description. The flag is the name of a boolean key,
// such as "isNew" or "isConsole", that is set to true.
YSmartPtr<YDictionary> requestersSession(const char* name, const char* id, const char* flag = nullptr)
{
    YSmartPtr<YMutableDictionary> session = YMutableDictionary::dictionary();
    if (name) session->setObjectForKey(requestersText(name).get(), requestersText("name").get());
    if (id) session->setObjectForKey(requestersText(id).get(), requestersText("sessionID").get());
    if (flag) session->setBoolForKey(true, requestersText(flag).get());
    return session;
}

YSmartPtr<YDictionary> requestersSessions(std::initializer_list<YSmartPtr<YDictionary>> sessions)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const auto& session : sessions) array->addObject(session.get());
    return YDictionary::dictionaryWithObjectForKey(array.get(), requestersText("sessions").get());
}

} // namespace

// The sessions are given in mixed order, and the requester sorts them: new session, console, then
// the others in the order they were listed.
TEST_F(Requesters, SessionListPlacesItsButtonsFromTheTop)
{
    YSmartPtr<YDictionary> properties =
        requestersSessions({requestersSession("Other one", "s1"), requestersSession("New session", "new", "isNew"),
                            requestersSession("\\", "console", "isConsole"), requestersSession("Other two", "s2")});
    YSmartPtr<HVHVPSSRequesterViewController> requester = YMake<HVHVPSSRequesterViewController>(properties.get());
    requester->setDelegate(&recorder);
    expectSize(requester->view(), 440, 188);
    const auto& buttons = requester->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    std::vector<int64_t> tags;
    for (const auto& button : buttons) tags.push_back(button->tag());
    // The special sessions have negative tags, -2 for new and -1 for the console, while the others
    // count up from 0. The button order therefore differs from the list, where "Other one" came
    // first.
    EXPECT_EQ(tags, (std::vector<int64_t>{-2, -1, 0, 1}));
    // The buttons reach 4 points past the 440 wide view on both sides, hence x = -4 and a width of
    // 448. The top one ends at 166 + 22 = 188, the view's height.
    expectFrame(buttons[0].get(), YRect{-4, 166, 448, 22}, "new");
    expectFrame(buttons[1].get(), YRect{-4, 96, 448, 22}, "console");
    expectFrame(buttons[2].get(), YRect{-4, 28, 448, 22}, "first other");
    // The other sessions are 30 points apart, 28 and -2, so the last button reaches 2 points below
    // the view's lower edge.
    expectFrame(buttons[3].get(), YRect{-4, -2, 448, 22}, "second other");
    // The console shows a fixed title in place of the name from its description.
    EXPECT_EQ(requestersUTF8(buttons[1]->title()), "Logon Screen");
    EXPECT_EQ(requestersUTF8(buttons[2]->title()), "Other one");
    // Confirmed before any click: the first of the other sessions.
    EXPECT_EQ(requestersUTF8(requester->selectedSessionID().get()), "s1");

    ASSERT_TRUE(HVFakeUser::click(buttons[1].get()));
    EXPECT_EQ(requestersUTF8(requester->selectedSessionID().get()), "console");
    // One click both chooses the session and confirms the dialog, so the delegate hears the same
    // call as for Return in a field.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"enter"}));
    // All buttons go off after the choice, the clicked one included, so a second click cannot
    // change the session or confirm twice.
    for (const auto& button : buttons) EXPECT_FALSE(button->isEnabled());
}

// The first entry has values of the wrong kind under the right keys, and the second is not a
// dictionary. Neither may stop the view from being built, and no id can be taken from them.
TEST_F(Requesters, SessionListWithoutConsoleOrValidValues)
{
    YSmartPtr<YMutableDictionary> broken = YMutableDictionary::dictionary();
    broken->setObjectForKey(YNumber::numberWithInt(7).get(), requestersText("name").get());
    broken->setObjectForKey(YNumber::numberWithInt(8).get(), requestersText("sessionID").get());
    broken->setObjectForKey(requestersText("yes").get(), requestersText("isConsole").get());
    YSmartPtr<YMutableArray> sessions = YMutableArray::array();
    sessions->addObject(broken.get());
    sessions->addObject(requestersText("not a description").get());
    YSmartPtr<HVHVPSSRequesterViewController> requester = YMake<HVHVPSSRequesterViewController>(
        YDictionary::dictionaryWithObjectForKey(sessions.get(), requestersText("sessions").get()).get());
    requester->view();
    // 68 + 30 + 30 - 8: the malformed description is an other session with neither name nor id.
    EXPECT_EQ(requester->view()->frame().height, 120);
    const auto& buttons = requester->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(requestersUTF8(buttons[0]->title()), "Not available");
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_EQ(requestersUTF8(buttons[1]->title()), "");
    // Null and not an empty string: the owner can tell that there is no session to connect to.
    EXPECT_EQ(requester->selectedSessionID(), nullptr);

    YSmartPtr<HVHVPSSRequesterViewController> empty = YMake<HVHVPSSRequesterViewController>(nullptr);
    // With no sessions the two steps of 30 fall away: 68 - 8 = 60.
    EXPECT_EQ(empty->view()->frame().height, 60);
    EXPECT_EQ(empty->selectedSessionID(), nullptr);
}

// With no keyring running, each requester's "Save password" is off and disabled and says why, and
// the answer never asks for saving, even where the entry wanted it; with the keyring back it is
// offered as before.
TEST_F(Requesters, SavePasswordSaysWhenNoKeyringRunsAndNeverAsksToSave)
{
    auto* keychain = YCastPtr<halvane::test::RecordingKeychain>(YKeychain::sharedKeychain().get());
    // The cast gives null if the shared keychain is not the recording one, so this stops the test
    // when the registration at the start did not take effect.
    ASSERT_NE(keychain, nullptr);
    YSmartPtr<YMutableDictionary> ssh = YMutableDictionary::dictionary();
    ssh->setBoolForKey(true, requestersText("needStoreAuth").get());
    // The table holds functions and not finished requesters, because the state of the keyring is
    // read when the save switch is made. Each requester must come into being after the loop has
    // set that state. All three are set up to want saving.
    const struct {
        const char* kind;
        std::function<YSmartPtr<HVInitDialogRequesterViewController>()> make;
    } requesters[] = {
        {"vnc", [&] { return YSmartPtr<HVInitDialogRequesterViewController>(YMake<HVPasswordRequesterViewController>(vncProperties({2}))); }},
        {"ssh", [&] { return YSmartPtr<HVInitDialogRequesterViewController>(YMake<HVSSHPasswordRequesterViewController>(ssh)); }},
        {"rdp", [&] {
             return YSmartPtr<HVInitDialogRequesterViewController>(
                 YMake<HVRDPPasswordRequesterViewController>(nullptr, nullptr, nullptr, true));
         }},
    };
    // Without a keyring first and with one second, so the second pass also proves that nothing of
    // the unreachable state is kept between requesters.
    for (bool reachable : {false, true}) {
        keychain->reachable = reachable;
        for (const auto& row : requesters) {
            YSmartPtr<HVInitDialogRequesterViewController> requester = row.make();
            // The save switch does not exist until the view is built, and reading it earlier would
            // give null.
            requester->view();
            HVButton* save = requester->storeAuthSwitch();
            ASSERT_NE(save, nullptr) << row.kind;
            EXPECT_EQ(save->isEnabled(), reachable) << row.kind;
            EXPECT_EQ(save->state() != 0, reachable) << row.kind;
            // This is the answer the owner acts on, so it is checked apart from the look of the
            // switch.
            EXPECT_EQ(requester->storeAuth(), reachable) << row.kind;
            const std::string title = requestersUTF8(save->title());
            EXPECT_EQ(title, reachable ? "Save password" : "Save password (no keyring running)") << row.kind;
        }
    }
    // The keychain is shared by the whole test program, so it has to be left reachable for tests
    // that run later.
    keychain->reachable = true;
}
