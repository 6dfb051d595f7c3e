/*
 * Runs the credential sheet: a single window whose body is swapped for each question, with the
 * answers going to the delegate as dictionaries or flags. A request first calls prepareAction,
 * which records the kind of question in answer_. It then builds a requester for showRequester, or
 * fills the session choice view itself. Connect and Return lead to actionButtonPressed, which
 * reads activeRequester_ in the way answer_ says, so the two must always belong to the same
 * question. Each change of body goes through setActiveView and ends in updateLayout, which sizes
 * the window around it.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetController.h"

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetAuthView.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVHVPSSRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVPasswordRequesterViewController.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVSSHPasswordRequesterViewController.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVMVSheetController::kClassName = "HVMVSheetController";

namespace {

const char* const kHVMVSheetTag = "MVSheet";
const char* const kLabelComment = "[Mac] Init Dialog - label";
const char* const kHintComment = "[Mac] Init Dialog - hint; %@ - username";
constexpr double kHeaderLabelHeight = 44;

// Starts with empty text; the callers fill it in per question. Wrapping matters because the
// instruction and the hints are localised and can run over more than one line.
YSmartPtr<HVTextField> sheetLabel(YRect frame, double fontSize)
{
    // The connection dialog's label, wrapped over its lines.
    YSmartPtr<HVTextField> label = HVInitDialogRequesterViewController::makeLabelWithText(YStr("").get(), frame, false);
    HVTextStyle style;
    style.fontSize = fontSize;
    style.wraps = true;
    label->setTextStyle(style);
    return label;
}

// The button's action receives the control, which no caller here needs, so the wrapper drops it
// and calls the plain function it has taken over.
YSmartPtr<HVButton> sheetButton(YRect frame, const char* title, const char* comment, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(frame);
    button->setTitle(YLocalizedString(title, comment).get());
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    return button;
}

// Null becomes an empty string, so the callers can test and join names without a null check.
std::string plainText(const YString* text) { return text ? text->UTF8String() : std::string(); }

// Fills the placeholders from left to right, so a translation has to keep their order. Given A and
// B, "%@ on %@" becomes "A on B"; given A alone it becomes "A on %@", and surplus values are
// ignored. Inserted values are not scanned again, so a user name that contains the placeholder
// stays as it is.
YSmartPtr<YString> sheetFormat(const char* pattern, const char* comment, std::initializer_list<std::string> values)
{
    // The localised pattern's "%@" in order.
    std::string text = YLocalizedString(pattern, comment)->UTF8String(), out;
    auto value = values.begin();
    for (size_t at = 0; at < text.size(); ++at) {
        // At the last character the comparison sees one character only and cannot match, so
        // nothing is read past the end.
        if (text.compare(at, 2, "%@") == 0 && value != values.end()) {
            out += *value++;
            // Steps over the second character of the placeholder; the loop's own step takes the
            // first.
            ++at;
        } else {
            out += text[at];
        }
    }
    return YStr(out.c_str());
}

} // namespace

// The window and its views are built at once, so each request can use them without checking that
// they exist. The delegate may be null, and each answer tests it before calling.
HVMVSheetController::HVMVSheetController(HVMVSheetDelegate* delegate) : delegate_(delegate)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "init {%p}.", static_cast<void*>(this));
    loadWindow();
}

HVMVSheetController::~HVMVSheetController()
{
    // The requester is held by a shared pointer and may outlive this object, so it must stop
    // reporting here first.
    if (activeRequester_) activeRequester_->setDelegate(nullptr);
}

void* HVMVSheetController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMVSheetController::loadWindow()
{
    // These functions, like the buttons' below, hold a bare pointer to the controller and may run
    // only while it lives. Escape is bound to cancelAction and so cancels one question whether or
    // not Alt is held.
    window_ = YMake<HVMVSheet>(
        YRect{0, 0, kWidth, 140}, [this] { requesterEnterPressed(); }, [this] { cancelAction(); },
        [this](bool held) { altPressed(held); });
    content_ = YMake<HVMVSheetView>(YRect{0, 0, kWidth, 140});
    window_->setContentView(content_.get());
    window_->setTitle(YLocalizedString("Authentication", "MultiViewer Sheet - window title").get());
    label_ = sheetLabel(YRect{20, 100, 440, 20}, 13);
    content_->addSubview(label_.get());
    // An empty holder one point high; setActiveView puts the body of each question into it and
    // gives it that body's size.
    contentView_ = YMake<HVView>(YRect{20, 61, 440, 1});
    content_->addSubview(contentView_.get());
    actionButton_ = sheetButton(YRect{kWidth - 20 - 110, 16, 110, 28}, "Connect", "Init Dialog - button",
                                [this] { actionButtonPressed(); });
    actionButton_->setKeyEquivalent(YStr("\r").get());
    content_->addSubview(actionButton_.get());
    // The buttons are placed from the right edge: Connect ends 20 points before it, and Cancel
    // ends 12 points before Connect. The action reads cancelsAll_ when clicked, so it follows the
    // Alt key as it is at that moment.
    cancelButton_ = sheetButton(YRect{kWidth - 20 - 110 - 12 - 110, 16, 110, 28}, "Cancel", "[Mac] MultiViewer sheet - button",
                                [this] { cancelsAll_ ? cancelAllAction() : cancelAction(); });
    content_->addSubview(cancelButton_.get());
    skipButton_ = sheetButton(YRect{20, 16, 110, 28}, "Skip", "[Mac] MultiViewer sheet - button", [this] { skipAction(); });
    skipButton_->setHidden(true);
    content_->addSubview(skipButton_.get());
    // Built here but not yet added to the window: setActiveView adds the band for questions that
    // need an instruction and removes it for the session choice.
    authHeaderView_ = YMake<HVMVSheetAuthView>(YRect{0, 0, kWidth, kHeaderBandHeight});
    authLabel_ = sheetLabel(YRect{86, 0, 376, 17}, 13);
    authHeaderView_->addSubview(authLabel_.get());
    loadSessionSelectView();
}

// Built once and reused for each session choice. Positions count from the bottom, and each hint
// ends two points under its button: the first hint covers 88 to 126 with its button from 128, the
// second 6 to 48 with its button from 50.
void HVMVSheetController::loadSessionSelectView()
{
    // The question over two lines, each choice's button with its hint under it.
    sessionSelectView_ = YMake<HVView>(YRect{0, 0, 440, 204});
    sessionSelectLabel_ = sheetLabel(YRect{0, 164, 440, 40}, 13);
    sessionSelectGuestButton_ = sheetButton(YRect{80, 128, 200, 28}, "Share Display", "Init Dialog - button",
                                            [this] { sessionSelectGuestAction(); });
    sessionSelectGuestHint_ = sheetLabel(YRect{80, 88, 360, 38}, 11);
    sessionSelectVirtualButton_ = sheetButton(YRect{80, 50, 200, 28}, "Log In", "Init Dialog - button",
                                              [this] { sessionSelectVirtualAction(); });
    sessionSelectVirtualHint_ = sheetLabel(YRect{80, 6, 360, 42}, 11);
    // The casts give the list one element type, which a braced list in a range loop needs.
    for (HVView* view : {static_cast<HVView*>(sessionSelectLabel_.get()), static_cast<HVView*>(sessionSelectGuestButton_.get()),
                         static_cast<HVView*>(sessionSelectGuestHint_.get()),
                         static_cast<HVView*>(sessionSelectVirtualButton_.get()),
                         static_cast<HVView*>(sessionSelectVirtualHint_.get())})
        sessionSelectView_->addSubview(view);
}

// A null name clears the label instead of leaving the previous name on the sheet.
void HVMVSheetController::setName(const YString* name) { label_->setStringValue(name ? name : YStr("").get()); }

// No new layout is needed, because updateLayout reserves the button row's height whether or not
// Skip is shown.
void HVMVSheetController::setShowSkipButton(bool show) { skipButton_->setHidden(!show); }

// The flag and the title change together, so the button does what it says.
void HVMVSheetController::updateCancelButtonState(bool altHeld)
{
    cancelsAll_ = altHeld;
    cancelButton_->setTitle(YLocalizedString(altHeld ? "Cancel All" : "Cancel", "[Mac] MultiViewer sheet - button").get());
}

// --- The questions.

void HVMVSheetController::prepareAction(Answer answer)
{
    // Has to run before showRequester, which reads both answer_ and whether the action button is
    // hidden.
    answer_ = answer;
    // With no requester, or with the session list, Connect is hidden: the choice is made in the
    // body itself. For the other questions it starts enabled, and showRequester then corrects that
    // by the requester's own check.
    const bool shown = answer != Answer::none && answer != Answer::hvpSession;
    actionButton_->setHidden(!shown);
    actionButton_->setEnabled(shown);
    // Alt may already be down when the question appears, and then no modifier change arrives to
    // say so; the present state is asked for instead. Without a backend it counts as not held.
    const uint32_t flags = HVUIBackend::shared() ? HVUIBackend::shared()->currentModifierFlags() : 0;
    updateCancelButtonState((flags & kHVEventModifierOption) != 0);
}

// Puts a requester in place of the last one. The steps depend on their order: the instruction must
// be set before setActiveView, which measures it when the band is added.
void HVMVSheetController::showRequester(const YSmartPtr<HVInitDialogRequesterViewController>& requester, const char* header)
{
    // The outgoing requester is cut off first, or a late report from it could enable Connect or
    // resize the sheet for a question it does not belong to.
    if (activeRequester_) activeRequester_->setDelegate(nullptr);
    requester->setDelegate(this);
    authLabel_->setStringValue(YLocalizedString(header, kLabelComment).get());
    activeRequester_ = requester;
    setActiveView(requester->view(), true);
    // The session list is the one requester here that is not asked to focus a text field.
    if (answer_ != Answer::hvpSession) requester->focusTextField();
    // No validity report may have come yet, so the requester is asked directly. A hidden button is
    // left disabled.
    if (!actionButton_->isHidden()) actionButton_->setEnabled(requester->validateControls());
}

// The question travels to the requester as a dictionary. Missing settings are left out of it
// altogether, while a missing list of types is passed as an empty array, so that key is always
// there.
void HVMVSheetController::requestSecurityType(RFBServerSettings* settings, YArray* availableTypes, bool useTheseCredentials)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting Security Type.");
    prepareAction(Answer::securityData);
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    if (settings) properties->setObjectForKey(settings, YStr("settings").get());
    properties->setObjectForKey(availableTypes ? static_cast<YObject*>(availableTypes) : YArray::array().get(),
                                YStr("availableTypes").get());
    properties->setBoolForKey(true, YStr("isMultiViewer").get());
    properties->setBoolForKey(useTheseCredentials, YStr("useTheseCredentials").get());
    properties->setBoolForKey(false, YStr("showSaveCredentialsSwitch").get());
    // With the switch turned off, the wish to save comes from the server's settings; without
    // settings it is false.
    properties->setBoolForKey(settings && settings->needStoreAuth(), YStr("shouldSaveCredentials").get());
    YSmartPtr<HVPasswordRequesterViewController> requester = YMake<HVPasswordRequesterViewController>(properties.get());
    // The instruction comes from the requester, which has been given the available types, and is
    // localised in showRequester.
    showRequester(requester, requester->promptText());
}

void HVMVSheetController::requestSSHKeyPassphrase(bool needStoreAuth, bool useTheseCredentials)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting SSH key passphrase.");
    requestSSH(true, needStoreAuth, useTheseCredentials);
}

void HVMVSheetController::requestSSHPassword(bool needStoreAuth, bool useTheseCredentials)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting SSH password.");
    requestSSH(false, needStoreAuth, useTheseCredentials);
}

// Both SSH questions share one requester class. keyPassphrase decides three things that must
// agree: the answer recorded, the requester's mode and the instruction shown.
void HVMVSheetController::requestSSH(bool keyPassphrase, bool needStoreAuth, bool useTheseCredentials)
{
    prepareAction(keyPassphrase ? Answer::sshKeyPassphrase : Answer::sshPassword);
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setBoolForKey(keyPassphrase, YStr("isKeyPassphraseRequester").get());
    properties->setBoolForKey(true, YStr("isMultiViewer").get());
    properties->setBoolForKey(useTheseCredentials, YStr("useTheseCredentials").get());
    properties->setBoolForKey(needStoreAuth, YStr("needStoreAuth").get());
    showRequester(YMake<HVSSHPasswordRequesterViewController>(properties.get()),
                  keyPassphrase ? "Please enter SSH key passphrase to proceed." : "Please enter SSH password to proceed.");
}

// Asked like the security type, but there are no settings to consult, so saving is off from the
// start. A null list becomes an empty one.
void HVMVSheetController::requestHVPAuthType(YArray* authTypes, bool useTheseCredentials)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting HVP auth.");
    prepareAction(Answer::hvpAuth);
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(authTypes ? static_cast<YObject*>(authTypes) : YArray::array().get(), YStr("authTypes").get());
    properties->setBoolForKey(true, YStr("isMultiViewer").get());
    properties->setBoolForKey(useTheseCredentials, YStr("useTheseCredentials").get());
    properties->setBoolForKey(false, YStr("showSaveCredentialsSwitch").get());
    properties->setBoolForKey(false, YStr("shouldSaveCredentials").get());
    YSmartPtr<HVHVPPasswordRequesterViewController> requester = YMake<HVHVPPasswordRequesterViewController>(properties.get());
    showRequester(requester, requester->promptText());
}

void HVMVSheetController::requestHVPSessionSelect(YArray* sessions)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting HVP session select.");
    // Connect is hidden for this question, so an Enter report from the requester, or Return in the
    // window, is what sends the selection.
    prepareAction(Answer::hvpSession);
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(sessions ? static_cast<YObject*>(sessions) : YArray::array().get(), YStr("sessions").get());
    showRequester(YMake<HVHVPSSRequesterViewController>(properties.get()), "Please choose session to proceed.");
}

void HVMVSheetController::requestSessionSelect(const YString* userOnConsole, const YString* userLoggingIn, bool wouldAsk,
                                               bool wouldLogin, const YString* computerName)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requesting Session Select choice.");
    // No requester takes part here, since the two buttons in the view answer directly. With
    // Answer::none and Connect hidden, Return does nothing and the user has to pick a button.
    prepareAction(Answer::none);
    const std::string console = plainText(userOnConsole);
    const std::string user =
        console.empty() ? YLocalizedString("Remote user", "[Mac] Init Dialog - remote user name if no name from server")->UTF8String()
                        : "\"" + console + "\"";
    // With ann on the console of studio this reads: "ann" is currently using the display on
    // "studio".
    sessionSelectLabel_->setStringValue(sheetFormat("%@ is currently using the display on \"%@\"",
                                               "[Mac] Init Dialog - label; %@ - username, %@ - computer name",
                                               {user, plainText(computerName)})
                                            .get());
    sessionSelectGuestHint_->setStringValue(
        (wouldAsk ? sheetFormat("%@ will be asked to grant permission and will be able to see all activity.", kHintComment, {user})
                  : sheetFormat("Share display with %@ and see all activity.", kHintComment, {user}))
            .get());
    // The second pattern takes the user logging in first and the console user second. Only the
    // first placeholder is quoted in the pattern, because the second value already has its quotes.
    sessionSelectVirtualHint_->setStringValue(
        (wouldLogin ? sheetFormat("Log in without interrupting %@.", kHintComment, {user})
                    : sheetFormat("Log in as \"%@\" without interrupting %@ and view your desktop.",
                             "[Mac] Init Dialog - hint; %@ - usernames", {plainText(userLoggingIn), user}))
            .get());
    // The view is reused, so both choices are enabled afresh whatever state the last question left
    // them in.
    sessionSelectGuestButton_->setEnabled(true);
    sessionSelectVirtualButton_->setEnabled(true);
    setActiveView(sessionSelectView_.get(), false);
}

// --- The body and the layout.

void HVMVSheetController::setActiveView(HVView* view, bool isAuthDialog)
{
    // The old body leaves before the new one enters, so the holder never shows two. Passing the
    // view that is already active is harmless to the result: it is taken out and put back.
    if (activeView_) activeView_->removeFromSuperview();
    if (view) {
        contentView_->setFrameSize(view->bounds().size());
        contentView_->addSubview(view);
        view->setFrameOrigin(YPoint{0, 0});
    } else {
        // Without a body the holder goes back to its starting height of one point, the same height
        // updateLayout assumes when activeView_ is null.
        contentView_->setFrameSize(YSize{440, 1});
    }
    activeView_ = view;
    // The band is added or removed only when the kind of body changes, so going from one requester
    // to the next leaves it in the window.
    if (isAuthDialog != isAuthDialog_) {
        if (isAuthDialog) {
            content_->addSubview(authHeaderView_.get());
            // Room for the instruction's two lines at most, centred in the band.
            const double height = std::max(authLabel_->intrinsicContentSize().height, kHeaderLabelHeight);
            // A one-line instruction 17 points high still gets the minimum of 44, and a taller one
            // gets its own height; either way equal space is left above and below.
            authLabel_->setFrame(YRect{86, (kHeaderBandHeight - height) / 2, 376, height});
        } else {
            authHeaderView_->removeFromSuperview();
        }
        isAuthDialog_ = isAuthDialog;
    }
    updateLayout();
}

// Works out the window's height from the body, then places the parts. It must follow each change
// of activeView_, its height or isAuthDialog_, as it is what turns them into frames.
void HVMVSheetController::updateLayout()
{
    // The row of Cancel and Skip stays under the body even when the action button is hidden.
    const double body = activeView_ ? activeView_->frame().height : 1;
    // A body of 204 without the band gives 204 + 60 + 40 + 20 = 324: the body covers 61 to 265 and
    // the name label 292 to 312. With the band the height grows by exactly its height, and the
    // band starts 19 points above the body.
    const double height = body + 60 + (isAuthDialog_ ? kHeaderBandHeight : 0) + 40 + 20;
    const YRect old = window_->frame();
    // The top edge stays where it is: the window grows or shrinks downwards. On its window it
    // hangs centred from the window's top.
    YRect frame{old.x, old.y + old.height - height, kWidth, height};
    if (HVUIWindow* parent = window_->sheetParent()) {
        const YRect under = parent->frame();
        // On a parent at y 50 and 700 high, a sheet of 324 goes to y 426, so both tops are at 750.
        frame = YRect{under.x + (under.width - kWidth) / 2, under.y + under.height - height, kWidth, height};
    }
    window_->setFrame(frame);
    content_->setFrame(YRect{0, 0, kWidth, height});
    contentView_->setFrameOrigin(YPoint{20, 61});
    authHeaderView_->setFrameOrigin(YPoint{0, height - kHeaderBandHeight - 40});
    label_->setFrame(YRect{20, height - 32, 440, 20});
}

// --- Reports and answers.

void HVMVSheetController::requesterHeightChanged()
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requester: height changed.");
    // updateLayout reads the height from the body itself but does not resize its holder, so the
    // holder takes the new size here first.
    if (activeView_) contentView_->setFrameSize(activeView_->bounds().size());
    updateLayout();
}

void HVMVSheetController::requesterValid(bool valid)
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requester valid: %d.", int(valid));
    // This also governs Return, since requesterEnterPressed clicks the button only while it is
    // enabled.
    actionButton_->setEnabled(valid);
}

// Return caught by the window comes here, as does Enter reported by a requester. Clicking the
// button instead of answering directly means that incomplete input, which leaves it disabled,
// cannot be sent by key.
void HVMVSheetController::requesterEnterPressed()
{
    YLog(kHVMVSheetTag, this, kYLogLevelDebug, "requester: enter pressed.");
    // The session list has no visible button to click or to check, so the answer is sent straight
    // away.
    if (answer_ == Answer::hvpSession) return actionButtonPressed();
    if (!actionButton_->isHidden() && actionButton_->isEnabled()) actionButton_->performClick();
}

// Needs an active requester, which actionButtonPressed has checked. A null typeKey leaves the type
// out: an SSH password gives password, storeAuth and useTheseCredentials, while security data adds
// username and selectedSecurityType.
YSmartPtr<YDictionary> HVMVSheetController::credentials(bool withUser, const char* typeKey, int32_t type,
                                                        const char* secretKey) const
{
    YSmartPtr<YMutableDictionary> data = YMutableDictionary::dictionary();
    HVInitDialogRequesterViewController* requester = activeRequester_.get();
    if (typeKey) data->setObjectForKey(YNumber::numberWithInt(type).get(), YStr(typeKey).get());
    if (withUser) data->setObjectForKey(requester->username().get(), YStr("username").get());
    data->setObjectForKey(requester->password().get(), YStr(secretKey).get());
    data->setBoolForKey(requester->storeAuth(), YStr("storeAuth").get());
    data->setBoolForKey(requester->useTheseCredentials(), YStr("useTheseCredentials").get());
    return data;
}

// answer_ picks both the class the requester is cast to and the delegate method that gets the
// result. A new kind of question needs a case here as well as its request method.
void HVMVSheetController::actionButtonPressed()
{
    if (!activeRequester_ || !delegate_) return;
    switch (answer_) {
    case Answer::securityData: {
        YLogAction(kHVMVSheetTag, this, "security data entered.");
        auto* requester = YCastPtr<HVPasswordRequesterViewController>(activeRequester_.get());
        // Should the requester be of another class, the cast gives null and the type is sent as 0.
        delegate_->sheetSecurityDataReady(
            credentials(true, "selectedSecurityType", requester ? requester->selectedSecurityType() : 0, "password").get());
        return;
    }
    case Answer::sshKeyPassphrase:
        YLogAction(kHVMVSheetTag, this, "SSH key passphrase entered.");
        // The secret goes under its own key, passphrase, where the other credential answers use
        // password.
        delegate_->sheetSSHKeyPassphraseReady(credentials(false, nullptr, 0, "passphrase").get());
        return;
    case Answer::sshPassword:
        YLogAction(kHVMVSheetTag, this, "SSH password entered.");
        delegate_->sheetSSHPasswordReady(credentials(false, nullptr, 0, "password").get());
        return;
    case Answer::hvpAuth: {
        YLogAction(kHVMVSheetTag, this, "HVP auth data entered.");
        auto* requester = YCastPtr<HVHVPPasswordRequesterViewController>(activeRequester_.get());
        delegate_->sheetHVPAuthDataReady(
            credentials(true, "selectedAuthType", requester ? requester->selectedAuthType() : 0, "password").get());
        return;
    }
    case Answer::hvpSession: {
        YLogAction(kHVMVSheetTag, this, "HVP session selected.");
        auto* requester = YCastPtr<HVHVPSSRequesterViewController>(activeRequester_.get());
        YSmartPtr<YMutableDictionary> data = YMutableDictionary::dictionary();
        YSmartPtr<YString> session = requester ? requester->selectedSessionID() : nullptr;
        // When nothing is selected the key is left out, so the delegate may receive an empty
        // dictionary and has to allow for it.
        if (session) data->setObjectForKey(session.get(), YStr("sessionID").get());
        delegate_->sheetHVPSessionSelected(data.get());
        return;
    }
    case Answer::none: return;
    }
}

// Reached by Escape, and by the Cancel button while cancelsAll_ is false.
void HVMVSheetController::cancelAction()
{
    YLogAction(kHVMVSheetTag, this, "cancel.");
    if (delegate_) delegate_->sheetCancel();
}

// Reached by the Cancel button while cancelsAll_ is true, when its title reads Cancel All.
void HVMVSheetController::cancelAllAction()
{
    YLogAction(kHVMVSheetTag, this, "cancel all.");
    if (delegate_) delegate_->sheetCancelAll();
}

void HVMVSheetController::skipAction()
{
    YLogAction(kHVMVSheetTag, this, "skip.");
    if (delegate_) delegate_->sheetSkip();
}

void HVMVSheetController::sessionSelectGuestAction()
{
    YLogAction(kHVMVSheetTag, this, "session select: guest.");
    // False stands for sharing the display in use; sessionSelectVirtualAction passes true for
    // logging in beside it.
    if (delegate_) delegate_->sheetSessionSelected(false);
}

void HVMVSheetController::sessionSelectVirtualAction()
{
    YLogAction(kHVMVSheetTag, this, "session select: virtual.");
    if (delegate_) delegate_->sheetSessionSelected(true);
}
