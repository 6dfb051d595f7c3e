/*
 * Relays a session's requests to the dialog window and turns the window's dictionary answers into
 * delegate calls. Outgoing calls look the window up through the bridge each time and do nothing
 * when there is none, except that the three requests taking a callback then answer it themselves
 * with a refusal. Answers travel from the window through the bridge into dialogAction, cancel or
 * close. Those three hold a reference to this object while they run, because the delegate may let
 * go of the dialog in the middle of the call.
 */
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"

#include "Client/Desktop/Sources/Models/Viewer/HVCocoaInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVInitDialogController::kClassName = "HVInitDialogController";

namespace {

const char* const kHVInitDialogControllerTag = "InitDlgCtrl";

// A missing or non-string value reads as null, a missing or non-number flag as false.
YSmartPtr<YString> text(const YDictionary* answer, const char* key)
{
    return answer->stringForKey(YStr(key).get());
}
bool flag(const YDictionary* answer, const char* key)
{
    return answer->boolForKey(YStr(key).get());
}
int32_t integer(const YDictionary* answer, const char* key)
{
    return answer->intForKey(YStr(key).get());
}

// Builds the label of one session. With domain "CORP", user "ann" and long name "Ann Lee" it gives
// "Ann Lee (CORP\ann)"; without the long name it gives "CORP\ann". A domain is shown only together
// with a user. When all three are missing the result is an empty string and not null, so the
// caller can store it in a dictionary.
YSmartPtr<YString> sessionName(const YDictionary* session)
{
    YSmartPtr<YString> domain = text(session, "domain");
    YSmartPtr<YString> user = text(session, "username");
    YSmartPtr<YString> longName = text(session, "longUsername");
    // A long name equal to the user name is dropped, so "ann" is not shown as "ann (ann)". The
    // test of user comes first because it is dereferenced right after.
    const bool withLongName = longName && !(user && longName->isEqualToString(user.get()));
    YSmartPtr<YMutableString> name = YMutableString::string();
    if (withLongName) {
        name->appendString(longName.get());
        name->appendString(YStr(" (").get());
    }
    if (user) {
        if (domain) {
            name->appendString(domain.get());
            name->appendString(YStr("\\").get());
        }
        name->appendString(user.get());
    }
    if (withLongName) name->appendString(YStr(")").get());
    return name;
}

} // namespace

HVInitDialogController::HVInitDialogController(RFBServerSettings* settings, MHVInitDialogDelegate* delegate)
    : settings_(settings), delegate_(delegate)
{
    YLog(kHVInitDialogControllerTag, this, kYLogLevelDebug, "constructor, settings {%p}.", static_cast<void*>(settings));
    // The bridge gets a raw pointer to this object, which does not add a reference and so makes no
    // cycle. It is created in the body, after the settings and delegate have been stored.
    bridge_ = YMake<HVCocoaInitDialogController>(this, settings);
}

HVInitDialogController::~HVInitDialogController()
{
    YLog(kHVInitDialogControllerTag, this, kYLogLevelDebug, "destructor.");
    // The bridge is still alive here, since members are destroyed only after the destructor's
    // body, so the window can still be reached and closed.
    closeWindow();
}

void* HVInitDialogController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVInitDialogWindowController* HVInitDialogController::window() const
{
    // The bridge is null while the constructor is still creating it, hence the check; the bridge
    // in turn gives null when it has no window.
    return bridge_ ? bridge_->windowController() : nullptr;
}

// Can run more than once for the same window: cancel() and close() call it, and the destructor
// calls it again.
void HVInitDialogController::closeWindow()
{
    if (HVInitDialogWindowController* w = window()) w->close();
}

// Like the other plain forwards below, this queues nothing: a call made while there is no window
// is lost and is not repeated later.
void HVInitDialogController::show()
{
    if (HVInitDialogWindowController* w = window()) w->makeKeyAndOrderFront();
}

void HVInitDialogController::hide()
{
    if (HVInitDialogWindowController* w = window()) w->orderOut();
}

void HVInitDialogController::showConnectingMessage()
{
    if (HVInitDialogWindowController* w = window()) w->showConnectingMessage();
}

void HVInitDialogController::showReconnectingMessage()
{
    if (HVInitDialogWindowController* w = window()) w->showReconnectingMessage();
}

void HVInitDialogController::showProgressBar(YString* label)
{
    if (HVInitDialogWindowController* w = window()) w->showProgressBar(label);
}

// The number is handed on as it came, with no range check or clamping here.
void HVInitDialogController::changeProgressBarValue(int32_t percent)
{
    if (HVInitDialogWindowController* w = window()) w->changeProgressBarValue(percent);
}

void HVInitDialogController::showError(YString* message, bool allowReconnect)
{
    if (HVInitDialogWindowController* w = window()) w->showError(message, allowReconnect);
}

void HVInitDialogController::showAuthError(YResult code, YString* extendedSecurityError)
{
    if (HVInitDialogWindowController* w = window()) w->showAuthError(code, extendedSecurityError);
}

void HVInitDialogController::requestSecurityType(YArray* types)
{
    if (HVInitDialogWindowController* w = window()) w->requestSecurityType(types);
}

void HVInitDialogController::requestSSHKeyPassphrase()
{
    if (HVInitDialogWindowController* w = window()) w->requestSSHKeyPassphrase();
}

void HVInitDialogController::requestSSHPassword()
{
    if (HVInitDialogWindowController* w = window()) w->requestSSHPassword();
}

void HVInitDialogController::requestSSHHostKey(YString* question, std::function<void(bool)> answered)
{
    if (HVInitDialogWindowController* w = window()) {
        // The callback is moved into the window, which from then on is the one to answer it. The
        // return matters: falling through would reach the refusal below with a moved-from
        // function.
        w->requestSSHHostKey(question, std::move(answered));
        return;
    }
    if (answered) answered(false);
}

void HVInitDialogController::requestSessionSelect(YString* consoleUser, YString* userLoggingIn, bool wouldAsk,
                                                  bool wouldLogin)
{
    // The local smart pointers keep a placeholder string alive until the window call has returned.
    // Each name is replaced on its own, so a known user can appear beside "N/A".
    YSmartPtr<YString> console = consoleUser ? YSmartPtr<YString>(consoleUser) : YStr("N/A");
    YSmartPtr<YString> loggingIn = userLoggingIn ? YSmartPtr<YString>(userLoggingIn) : YStr("N/A");
    if (HVInitDialogWindowController* w = window())
        w->requestSessionSelect(console.get(), loggingIn.get(), wouldAsk, wouldLogin);
}

void HVInitDialogController::showSessionSelectError()
{
    if (HVInitDialogWindowController* w = window()) w->showSessionSelectError();
}

void HVInitDialogController::requestRDPAuth(YString* userName, YString* password, YString* domain, bool needStore)
{
    // The last argument separates the two sign-in requests that share this window method: false
    // here for the server, true for the gateway.
    if (HVInitDialogWindowController* w = window()) w->requestRDPAuth(userName, password, domain, needStore, false);
}

void HVInitDialogController::requestRDPGatewayAuth(YString* userName, YString* password, YString* domain,
                                                   bool needStore)
{
    if (HVInitDialogWindowController* w = window()) w->requestRDPAuth(userName, password, domain, needStore, true);
}

void HVInitDialogController::requestRDPCertificateAcceptance(YString* host, YObject* certificate, bool isChanged)
{
    if (HVInitDialogWindowController* w = window()) w->requestRDPCertificateAcceptance(host, certificate, isChanged);
}

void HVInitDialogController::requestVNCServerIdentity(
    YString* server, YData* certificate, std::function<void(HVInitDialogWindowController::ServerApproval)> answered)
{
    if (HVInitDialogWindowController* w = window()) {
        w->requestVNCServerIdentity(server, certificate, std::move(answered));
        return;
    }
    // Cancel is the refusal among the window's approval values, so a missing window never lets a
    // server through.
    if (answered) answered(HVInitDialogWindowController::ServerApproval::cancel);
}

void HVInitDialogController::requestSecurityLowering(YString* question, std::function<void(bool)> answered)
{
    if (HVInitDialogWindowController* w = window()) {
        w->requestSecurityLowering(question, std::move(answered));
        return;
    }
    if (answered) answered(false);
}

void HVInitDialogController::requestHVPAuth(YArray* types)
{
    if (HVInitDialogWindowController* w = window()) w->requestHVPAuth(types);
}

void HVInitDialogController::requestHVPSessionSelect(YArray* sessions)
{
    // A null or empty session list still reaches the window, as an empty array.
    YSmartPtr<YMutableArray> descriptions = sessionDescriptions(sessions);
    if (HVInitDialogWindowController* w = window()) w->requestHVPSessionSelect(descriptions.get());
}

YSmartPtr<YMutableArray> HVInitDialogController::sessionDescriptions(const YArray* sessions)
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (uint64_t i = 0; sessions && i < sessions->count(); ++i) {
        const YDictionary* session = YCastPtr<YDictionary>(sessions->objectAtIndex(i));
        // Entries that are not dictionaries are skipped, so positions in the result can differ
        // from those in the input. A session has to be identified by its "sessionID", not by its
        // index.
        if (!session) continue;
        YSmartPtr<YString> sessionID = text(session, "sessionID");
        // The reserved ID "__newSession__" marks the entry that starts a session instead of
        // joining one. Such an entry gets the localized label, and any user names it carries are
        // ignored.
        const bool isNew = sessionID && sessionID->isEqualToString(YStr("__newSession__").get());
        YSmartPtr<YString> name = isNew ? YLocalizedString("Create new session", "[Desktop] Init Dialog - button")
                                        : sessionName(session);
        YSmartPtr<YMutableDictionary> description = YMutableDictionary::dictionary();
        description->setObjectForKey(name.get(), YStr("name").get());
        // The key is left out when there is no ID, so null is never stored as a value.
        if (sessionID) description->setObjectForKey(sessionID.get(), YStr("sessionID").get());
        description->setBoolForKey(flag(session, "isConsole"), YStr("isConsole").get());
        description->setBoolForKey(isNew, YStr("isNew").get());
        result->addObject(description.get());
    }
    return result;
}

void HVInitDialogController::dialogAction(YDictionary* answer)
{
    if (!answer) return;
    // A missing "action" reads as 0, which is kActionReconnect.
    const int32_t action = integer(answer, "action");
    YLog(kHVInitDialogControllerTag, this, kYLogLevelInfo, "dialog action: %d.", action);
    // Checked after the log line, so an answer is recorded even when there is no delegate to take
    // it.
    if (!delegate_) return;
    // Keeps this object alive until the method returns, even if the delegate drops its last other
    // reference during the call.
    YSmartPtr<HVInitDialogController> hold(this);
    switch (action) {
    case kActionReconnect: delegate_->dialogReconnect(this); break;
    case kActionSecurityData:
        // The temporaries returned by text() live until the end of the full expression, so the raw
        // pointers stay valid throughout the delegate call. Fields that are absent arrive as null
        // strings or false.
        delegate_->dialogSecurityDataReady(this, integer(answer, "selectedSecurityType"),
                                           text(answer, "username").get(), text(answer, "password").get(),
                                           flag(answer, "storeAuth"));
        break;
    case kActionSSHKeyPassphrase:
        delegate_->dialogSSHKeyPassphraseReady(this, text(answer, "password").get(), flag(answer, "storeAuth"));
        break;
    case kActionSSHPassword:
        delegate_->dialogSSHPasswordReady(this, text(answer, "password").get(), flag(answer, "storeAuth"));
        break;
    case kActionSessionSelectGuest: delegate_->dialogSessionSelectGuest(this); break;
    case kActionSessionSelectVirtual: delegate_->dialogSessionSelectVirtual(this); break;
    case kActionSessionSelectRetry: delegate_->dialogSessionSelectRetry(this); break;
    case kActionRDPAuth:
        delegate_->dialogRDPAuthDataReady(this, text(answer, "username").get(), text(answer, "password").get(),
                                          text(answer, "domain").get(), flag(answer, "storeAuth"));
        break;
    case kActionRDPCertificateAccepted: delegate_->dialogRDPCertificateAccepted(this); break;
    // Reads the same four keys as kActionRDPAuth; only the code tells them apart. An answer with
    // action 10 goes to the gateway operation and one with action 8 to the server's, so the window
    // has to send the code that fits the flag it was given.
    case kActionRDPGatewayAuth:
        delegate_->dialogRDPGatewayAuthDataReady(this, text(answer, "username").get(),
                                                 text(answer, "password").get(), text(answer, "domain").get(),
                                                 flag(answer, "storeAuth"));
        break;
    case kActionHVPAuth:
        delegate_->dialogHVPAuthDataReady(this, integer(answer, "selectedAuthType"), text(answer, "username").get(),
                                          text(answer, "password").get(), flag(answer, "storeAuth"));
        break;
    // Hands back the "sessionID" that sessionDescriptions() put into the chosen entry, or null if
    // the answer has none.
    case kActionHVPSessionSelected: delegate_->dialogHVPSessionSelected(this, text(answer, "sessionID").get()); break;
    default: break;
    }
}

void HVInitDialogController::cancel()
{
    YLogAction(kHVInitDialogControllerTag, this, "cancel.");
    // Has to come before the window is closed, because delegate_ is read after that call and the
    // delegate is then given this object.
    YSmartPtr<HVInitDialogController> hold(this);
    closeWindow();
    if (delegate_) delegate_->dialogCancel(this);
}

void HVInitDialogController::close()
{
    YLogAction(kHVInitDialogControllerTag, this, "close.");
    // Same order as in cancel(); only the delegate operation differs, which lets the delegate tell
    // the two apart.
    YSmartPtr<HVInitDialogController> hold(this);
    closeWindow();
    if (delegate_) delegate_->dialogClose(this);
}
