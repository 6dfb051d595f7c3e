/*
 * Runs the multi-viewer's window: it holds the toolbar, the grid view and the title, and puts the
 * credential and options sheets over the window. A request from the bridge fills the credential
 * sheet through presentRequest; the user's answer is stored in sheetResponse_ by answer, and
 * windowDidEndSheet translates it to the bridge's keys and passes it to the viewer. Options skip
 * that path and go straight to the viewer. initWithViewer has to run before the window is used,
 * and once the window closes viewer_ is null and later events go nowhere.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVMVWindowController::kClassName = "HVMVWindowController";

namespace {

const char* const kHVMVWindowControllerTag = "MVWindow";

// A null string reads as empty, so titles and comparisons need no null test of their own.
std::string utf8(const YString* text) { return text ? text->UTF8String() : std::string(); }

} // namespace

HVMVWindowController::HVMVWindowController() { YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "init."); }

HVMVWindowController::~HVMVWindowController()
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "dealloc.");
    // Cleared only while it is still this object, so a delegate set by someone else stays in
    // place.
    if (window_ && window_->delegate() == this) window_->setDelegate(nullptr);
}

void* HVMVWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The result is a bare void*, which the caller reads as a pointer to the base it asked for.
    // The base part can lie at another address than the object, so the pointer is converted before
    // it loses its type.
    if (name == MHVMVWindowController::kClassName)
        return const_cast<MHVMVWindowController*>(static_cast<const MHVMVWindowController*>(this));
    return YObject::cast(name);
}

YObject* HVMVWindowController::create() { return new HVMVWindowController; }

void HVMVWindowController::initWithViewer(HVMVCocoaViewer* viewer)
{
    viewer_ = viewer;
    // The toolbar controller keeps a viewer pointer of its own; windowWillClose has to clear both.
    toolbarController_->setViewer(viewer);
    loadWindow();
}

void HVMVWindowController::loadWindow()
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kContentWidth, kContentHeight});
    window_->setToolbar(toolbarController_->toolbar());
    window_->setDelegate(this);
    // Null means no extra text; this call gives the new window its first title.
    setWindowTitle(nullptr);
}

bool HVMVWindowController::contentRect(YRect* rect) const
{
    // On failure rect is left untouched, so callers must look at the result before they use it.
    if (!window_ || !rect) return false;
    // Only the frame's size is used; the origin is always 0, 0, not the window's place on the
    // screen.
    const YRect frame = window_->frame();
    *rect = YRect{0, 0, frame.width, frame.height};
    return true;
}

void HVMVWindowController::setContentView(MHVMVRendererView* view)
{
    if (!window_) return;
    // The bridge's view type is not a UI view itself, so its object is cast to one. A null view or
    // another kind of object leaves the window's present content in place.
    auto* content = view ? YCastPtr<HVView>(view->object()) : nullptr;
    if (!content) return;
    // Hidden until it is in the window: a view's widget made on its own shows as a window of its
    // own, and the context the grid's scene is built on would go when it moved into this one.
    content->setHidden(true);
    window_->setContentView(content);
    // The grid's scene lives in the view's context: it is made now, before the bridge asks for
    // the items' renderers on the next turn of the main loop.
    window_->prepareOffscreen();
    content->setHidden(false);
}

void HVMVWindowController::center()
{
    // Without an installed backend the window is left where it is.
    if (window_ && HVUIBackend::shared()) window_->center();
}

void HVMVWindowController::makeKeyAndOrderFront()
{
    if (window_) window_->makeKeyAndOrderFront();
}

void HVMVWindowController::performClose()
{
    if (window_) window_->performClose();
}

void HVMVWindowController::setItemWidth(double width)
{
    itemWidth_ = width;
    toolbarController_->setItemWidth(width);
}

void HVMVWindowController::setQuality(int32_t quality)
{
    quality_ = quality;
    toolbarController_->setQuality(quality);
}

void HVMVWindowController::setItemCount(int64_t count)
{
    itemCount_ = count;
    updateWindowTitle();
}

void HVMVWindowController::setWindowTitle(const YString* extra)
{
    // Made anew from the text, so the title does not depend on the caller's string object
    // afterwards; null removes the extra part.
    windowTitleExtra_ = extra ? YString::stringWithUTF8String(extra->UTF8String()) : nullptr;
    updateWindowTitle();
}

void HVMVWindowController::updateWindowTitle()
{
    if (!window_) return;
    const std::string extra = utf8(windowTitleExtra_.get());
    // An empty extra counts as none, which avoids a dangling dash. Three items with the extra
    // "Office: SSH Password" end in "Observing (3) - Office: SSH Password". The count is cast
    // because %d takes an int, not the 64-bit itemCount_.
    YSmartPtr<YString> title =
        extra.empty() ? YString::stringWithFormat("%s - Observing (%d)", kHVProductName, int(itemCount_))
                      : YString::stringWithFormat("%s - Observing (%d) - %s", kHVProductName, int(itemCount_), extra.c_str());
    window_->setTitle(title.get());
}

// --- Credential requests and options.

namespace {

// A null dictionary or a value that is not a number reads as false, so an incomplete request
// switches nothing on.
bool requestBool(YDictionary* dictionary, const char* key)
{
    auto* number = dictionary ? YCastPtr<YNumber>(dictionary->objectForKey(YStr(key).get())) : nullptr;
    return number && number->boolValue();
}

// Null when the value has another type. The pointer is not retained here: use it only while the
// dictionary holds the object.
template <class T> T* requestObject(YDictionary* dictionary, const char* key)
{
    return dictionary ? YCastPtr<T>(dictionary->objectForKey(YStr(key).get())) : nullptr;
}

} // namespace

void HVMVWindowController::presentRequest(YDictionary* request, const char* kind,
                                          const std::function<void(HVMVSheetController*)>& fill)
{
    if (!sheetController_) {
        sheetController_ = YMake<HVMVSheetController>(this);
        // setShowSkipButton may have been called before the sheet existed; the value it kept is
        // applied now.
        sheetController_->setShowSkipButton(showSkip_);
    }
    auto* name = requestObject<YString>(request, "name");
    sheetController_->setName(name);
    // fill runs before this method returns and is not stored, which is why the callers' lambdas
    // can capture the plain request pointer.
    fill(sheetController_.get());
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "request: %s.", kind);
    setWindowTitle(YString::stringWithFormat("%s: %s", utf8(name).c_str(), kind).get());
    // When a question follows while this sheet is still up, only its contents and the title
    // change. Beginning it again would register a second end handler.
    if (window_ && window_->attachedSheet() != sheetController_->window()) {
        window_->beginSheet(sheetController_->window(), [this](int64_t) { windowDidEndSheet(); });
        sheetController_->updateLayout();
    }
}

void HVMVWindowController::requestSecurityType(YDictionary* request)
{
    // The kind text is both the log entry and the second half of the title, as in "Office:
    // Authentication". Values are looked up by the bridge's key names, which must match exactly; a
    // misspelt key reads as missing, without an error.
    presentRequest(request, "Authentication", [request](HVMVSheetController* sheet) {
        sheet->requestSecurityType(requestObject<RFBServerSettings>(request, "settings"), requestObject<YArray>(request, "availableTypes"),
                                   requestBool(request, "useTheseCredentials"));
    });
}

void HVMVWindowController::requestSessionSelect(YDictionary* request)
{
    presentRequest(request, "Session Select", [request](HVMVSheetController* sheet) {
        // The name goes to the sheet a second time here, since the session question takes it as an
        // argument of its own.
        sheet->requestSessionSelect(requestObject<YString>(request, "userOnConsole"), requestObject<YString>(request, "userLoggingIn"),
                                    requestBool(request, "wouldAsk"), requestBool(request, "wouldLogin"),
                                    requestObject<YString>(request, "name"));
    });
}

void HVMVWindowController::requestSSHKeyPassphrase(YDictionary* request)
{
    presentRequest(request, "SSH Key Passphrase", [request](HVMVSheetController* sheet) {
        sheet->requestSSHKeyPassphrase(requestBool(request, "storeAuth"), requestBool(request, "useTheseCredentials"));
    });
}

void HVMVWindowController::requestSSHPassword(YDictionary* request)
{
    presentRequest(request, "SSH Password", [request](HVMVSheetController* sheet) {
        sheet->requestSSHPassword(requestBool(request, "storeAuth"), requestBool(request, "useTheseCredentials"));
    });
}

void HVMVWindowController::requestHVPAuthType(YDictionary* request)
{
    presentRequest(request, "VESK Authentication", [request](HVMVSheetController* sheet) {
        sheet->requestHVPAuthType(requestObject<YArray>(request, "authTypes"), requestBool(request, "useTheseCredentials"));
    });
}

void HVMVWindowController::requestHVPSessionSelect(YDictionary* request)
{
    presentRequest(request, "VESK Session Select",
                   [request](HVMVSheetController* sheet) { sheet->requestHVPSessionSelect(requestObject<YArray>(request, "sessions")); });
}

void HVMVWindowController::setShowSkipButton(bool show)
{
    // Kept even without a sheet, for presentRequest to apply when it makes one.
    showSkip_ = show;
    if (sheetController_) sheetController_->setShowSkipButton(show);
}

void HVMVWindowController::showOptionsSheet(YDictionary* properties)
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "options.");
    // Made once: later showings keep the controls as the user left them.
    if (!optionsSheetController_) optionsSheetController_ = YMake<HVMVOptionsSheetController>(this, properties);
    // Any attached sheet, a credential question included, keeps the options from opening; the
    // request is then dropped, not queued. The end handler is shared with the credential sheet and
    // finds no sheetResponse_ after the options, so it returns without telling the viewer
    // anything.
    if (window_ && !window_->attachedSheet())
        window_->beginSheet(optionsSheetController_->window(), [this](int64_t) { windowDidEndSheet(); });
}

void HVMVWindowController::optionsSheetClose()
{
    // Ends the sheet only when it is the options sheet, so a credential question on show is not
    // closed without an answer.
    if (window_ && optionsSheetController_ && window_->attachedSheet() == optionsSheetController_->window())
        window_->endSheet(optionsSheetController_->window(), 0);
}

void HVMVWindowController::optionsSheetSlideshowPeriod(double seconds)
{
    // The options take effect while the sheet is open: each change goes to the viewer at once.
    // viewer_ is null after the window has closed.
    if (viewer_) viewer_->optionsSlideshowPeriodChanged(seconds);
}

void HVMVWindowController::optionsSheetShowServerInfo(bool show)
{
    if (viewer_) viewer_->optionsShowServerInfoChanged(show);
}

void HVMVWindowController::optionsSheetItemTitleType(int32_t type)
{
    if (viewer_) viewer_->optionsItemTitleTypeChanged(type);
}

void HVMVWindowController::optionsSheetShowUserIcon(bool show)
{
    if (viewer_) viewer_->optionsShowUserIconChanged(show);
}

void HVMVWindowController::optionsSheetMoveMouse(bool move)
{
    if (viewer_) viewer_->optionsMoveMouseChanged(move);
}

// --- The credential sheet's answers.

void HVMVWindowController::answer(const char* log, const char* action, YDictionary* data, const char* key, YObject* value)
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "sheet action: %s.", log);
    // Stored before the sheet is ended, because the end handler reads it. A session choice, for
    // example, is stored as action "sessionSelect" plus "isVirtual"; a password answer as action
    // "sshPassword" plus the sheet's dictionary under "data".
    sheetResponse_ = YMutableDictionary::dictionary();
    sheetResponse_->setObjectForKey(YStr(action).get(), YStr("action").get());
    if (data) sheetResponse_->setObjectForKey(data, YStr("data").get());
    if (key && value) sheetResponse_->setObjectForKey(value, YStr(key).get());
    // Cleared first: the answer may bring the next question up, with its own title, at once.
    setWindowTitle(nullptr);
    // Ending the attached sheet leads to windowDidEndSheet through the handler given to
    // beginSheet. If the sheet is not attached no handler would run, so it is called directly and
    // the answer still reaches the viewer.
    if (window_ && sheetController_ && window_->attachedSheet() == sheetController_->window())
        window_->endSheet(sheetController_->window(), 0);
    else
        windowDidEndSheet();
}

void HVMVWindowController::sheetCancel() { answer("cancel", "cancel"); }
void HVMVWindowController::sheetCancelAll() { answer("cancel all", "cancelAll"); }
void HVMVWindowController::sheetSkip() { answer("skip", "skip"); }
void HVMVWindowController::sheetSecurityDataReady(YDictionary* data) { answer("security data entered", "securityData", data); }
void HVMVWindowController::sheetSessionSelected(bool virtualSession)
{
    // This answer is one boolean, stored beside the action and not under "data"; windowDidEndSheet
    // reads it from the same place.
    answer("session selected", "sessionSelect", nullptr, "isVirtual", YNumber::numberWithBool(virtualSession).get());
}
void HVMVWindowController::sheetSSHKeyPassphraseReady(YDictionary* data) { answer("SSH key passphrase ready", "sshKeyPassphrase", data); }
void HVMVWindowController::sheetSSHPasswordReady(YDictionary* data) { answer("SSH password ready", "sshPassword", data); }
void HVMVWindowController::sheetHVPAuthDataReady(YDictionary* data) { answer("HVP auth data ready", "hvpAuthData", data); }
void HVMVWindowController::sheetHVPSessionSelected(YDictionary* data) { answer("HVP session selected", "hvpSessionSelect", data); }

namespace {

// The answer's values under the bridge's keys: booleans, numbers and strings, false, 0 or
// missing where the answer has none.
YSmartPtr<YMutableDictionary> bridgeAnswer(YDictionary* data, std::initializer_list<std::pair<const char*, const char*>> strings,
                                           const char* typeKey = nullptr, const char* bridgeTypeKey = nullptr)
{
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    out->setBoolForKey(requestBool(data, "useTheseCredentials"), YStr("useTheseCredentials").get());
    out->setBoolForKey(requestBool(data, "storeAuth"), YStr("storeAuth").get());
    if (typeKey) {
        auto* type = requestObject<YNumber>(data, typeKey);
        // The type key is always written when asked for, with 0 if the answer has no number there.
        out->setObjectForKey(YNumber::numberWithInt(type ? type->intValue() : 0).get(), YStr(bridgeTypeKey).get());
    }
    // Each pair is the sheet's key and the bridge's: with {"password", "sshPassword"} the text
    // under "password" comes out under "sshPassword". A missing text leaves its key out, unlike
    // the two booleans, which are always present.
    for (const auto& [from, to] : strings)
        if (auto* text = requestObject<YString>(data, from)) out->setObjectForKey(text, YStr(to).get());
    return out;
}

} // namespace

void HVMVWindowController::windowDidEndSheet()
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "windowDidEndSheet.");
    // Taken out of the member before the viewer is called: the viewer may ask the next question at
    // once, and clearing the member afterwards could wipe the answer to that one. The local
    // reference also keeps data alive through the calls below.
    YSmartPtr<YMutableDictionary> response = sheetResponse_;
    sheetResponse_ = nullptr;
    if (!response || !viewer_) return;
    const std::string action = utf8(requestObject<YString>(response.get(), "action"));
    // Only the action's name is logged; the data can hold passwords and passphrases.
    YLog(kHVMVWindowControllerTag, this, kYLogLevelInfo, "action: %s.", action.c_str());
    YDictionary* data = requestObject<YDictionary>(response.get(), "data");
    // The names must match those the sheet methods pass to answer; an unknown action falls through
    // and the viewer hears nothing.
    if (action == "cancel") viewer_->sheetCancelled();
    else if (action == "cancelAll") viewer_->sheetCancelledAll();
    else if (action == "skip") viewer_->sheetSkipped();
    else if (action == "securityData")
        viewer_->sheetSecurityDataReady(
            bridgeAnswer(data, {{"username", "username"}, {"password", "password"}}, "selectedSecurityType", "selectedSecurityType").get());
    else if (action == "sessionSelect") viewer_->sheetSessionSelected(requestBool(response.get(), "isVirtual"));
    else if (action == "sshKeyPassphrase")
        viewer_->sheetSSHKeyPassphraseReady(bridgeAnswer(data, {{"passphrase", "sshPassphrase"}}).get());
    else if (action == "sshPassword") viewer_->sheetSSHPasswordReady(bridgeAnswer(data, {{"password", "sshPassword"}}).get());
    else if (action == "hvpAuthData")
        viewer_->sheetHVPAuthDataReady(
            bridgeAnswer(data, {{"username", "hvpUsername"}, {"password", "hvpPassword"}}, "selectedAuthType", "hvpSelectedAuthType")
                .get());
    else if (action == "hvpSessionSelect") {
        // Built by hand because this answer carries only the session, without the two booleans
        // bridgeAnswer adds. Without a sessionID the viewer gets an empty dictionary.
        YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
        if (auto* session = requestObject<YString>(data, "sessionID")) out->setObjectForKey(session, YStr("selectedSessionID").get());
        viewer_->sheetHVPSessionSelected(out.get());
    }
}

// --- The window's delegate.

void HVMVWindowController::windowDidBecomeKey(HVUIWindow*)
{
    if (viewer_) viewer_->windowActivated();
}

void HVMVWindowController::windowWillClose(HVUIWindow*)
{
    YLog(kHVMVWindowControllerTag, this, kYLogLevelDebug, "windowWillClose.");
    // Both pointers are cleared before the viewer is told, so events that arrive during its
    // clean-up, or a second close, find no viewer.
    HVMVCocoaViewer* viewer = viewer_;
    viewer_ = nullptr;
    toolbarController_->setViewer(nullptr);
    // Must stay the last statement: the viewer owns this controller and may release it in the
    // call, after which no member may be touched.
    if (viewer) viewer->windowWillClose();
}

YSize HVMVWindowController::windowWillResizeToSize(HVUIWindow*, YSize proposed)
{
    // Each side is limited separately: a proposal that is too narrow but tall enough gets
    // kMinimumWidth and keeps its height.
    return YSize{std::max(proposed.width, kMinimumWidth), std::max(proposed.height, kMinimumHeight)};
}
