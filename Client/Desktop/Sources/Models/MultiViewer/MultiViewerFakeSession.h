/*
 * Stands in for a network session by splitting it into two halves that a test drives separately.
 * Requests from the multi-viewer land in the overridden methods, which mostly append a text line
 * to one ordered log or do nothing, and no traffic follows. Events go the other way: a test calls
 * a raise method, which passes its values to the matching callback list of the base class. Install
 * must have run before a controller creates its sessions, and pending main-thread work must be
 * pumped after a raise before its effects are checked.
 */
#pragma once
// A session double for the multi-viewer's tests: registered with the class factory as a remote
// connection, ahead of the real ones, for entries whose address starts with "fake.". It offers the
// VNC, HVP, Apple and screen-locking interfaces, records what the multi-viewer asks of it and
// raises any of its events on demand (the handlers then run on the main thread, as from a real
// session's thread).

#include "Engine/HVP/Client/HVPClientAuthCredentials.h"
#include "Engine/HVP/MHVRemoteConnectionHVP.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/RFB/Session/MHVRemoteConnectionRFB.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace halvane::test::multiviewer {

class FakeSession : public HVRemoteConnection,
                    public MHVRemoteConnectionRFB,
                    public MHVRemoteConnectionHVP,
                    public MHVAppleRFBFeatures,
                    public MHVScreenLocking {
public:
    // The name is an array rather than a bare literal, so its address is its own and cannot
    // coincide with that of another class using equal text.
    static inline const char kClassNameText[] = "MultiViewerFakeSession";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    Y_IMPLEMENTS_INTERFACES()
public:
    // Each base class sits at its own offset inside the object, and the result travels as an
    // untyped pointer. The static_cast to the exact interface therefore has to happen here, before
    // the type is lost; returning plain this for an interface name would make the caller use the
    // wrong part of the object. Names not listed are left to the base class.
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVRemoteConnectionRFB::kClassName)
            return const_cast<MHVRemoteConnectionRFB*>(static_cast<const MHVRemoteConnectionRFB*>(this));
        if (name == MHVRemoteConnectionHVP::kClassName)
            return const_cast<MHVRemoteConnectionHVP*>(static_cast<const MHVRemoteConnectionHVP*>(this));
        if (name == MHVAppleRFBFeatures::kClassName)
            return const_cast<MHVAppleRFBFeatures*>(static_cast<const MHVAppleRFBFeatures*>(this));
        if (name == MHVScreenLocking::kClassName)
            return const_cast<MHVScreenLocking*>(static_cast<const MHVScreenLocking*>(this));
        return HVRemoteConnection::cast(name);
    }
    static YObject* create() { return new FakeSession; }
    // Registration goes to the shared factory and lasts for the whole program, so the static flag
    // lets every test call this without registering twice. The -100 gives it its place ahead of
    // the real sessions, and acceptsSettings keeps it to the entries meant for it.
    static void install()
    {
        static bool registered = false;
        if (registered) return;
        YClassFactory::sharedFactory()->registerImplementation(kClassName, HVRemoteConnection::kClassName, &create,
                                                               -100);
        registered = true;
    }

    YResult init(HVRemoteConnectionInitArgs* args) override
    {
        // The arguments are recorded before the base class runs, so a test can read them whatever
        // the base init returns.
        initFlags = args->flags;
        sshHost = args->sshServer;
        hostsTable = args->hostsTable;
        return HVRemoteConnection::init(args);
    }
    bool acceptsSettings(const YObject* settings) const override
    {
        auto* entry = YCastPtr<RFBServerSettings>(settings);
        // Settings of another class, or an entry without an address, are declined. Calling rfind
        // with position 0 can match at the very start and nowhere else: "fake.mac" gives 0 and is
        // accepted, while "my.fake.mac" gives npos and is not.
        YSmartPtr<YString> address = entry ? entry->address() : nullptr;
        return address && std::string(address->UTF8String()).rfind("fake.", 0) == 0;
    }
    YResult sendKeyEvent(uint32_t, bool, uint16_t, uint16_t) override { return kYResultOK; }
    bool isCancelled() const override { return cancelled; }
    void cancel() override
    {
        // The flag stays set once raised, while every further cancel still adds a line, so a
        // repeated cancel shows up in the log.
        cancelled = true;
        calls.push_back("cancel");
    }
    // Reports success without connecting; the session then stays silent until the test raises
    // something.
    YResult start() override
    {
        calls.push_back("start");
        return kYResultOK;
    }
    void continueWithInit() override { calls.push_back("continue"); }
    void pause() override {}
    YResult resume() override { return kYResultOK; }
    void setRenderer(MHVPRenderer* renderer) override
    {
        // The line tells attaching from detaching, and the base class still gets the renderer so
        // that its own state stays right.
        calls.push_back(renderer ? "renderer" : "no renderer");
        HVRemoteConnection::setRenderer(renderer);
    }
    void applyLiveSettings(RFBServerSettings* settings) override
    {
        // A copy is kept for each update, in order, so later edits to the caller's settings do not
        // alter what was recorded.
        live.push_back(RFBServerSettings::copyOf(settings));
        calls.push_back("live settings");
    }
    YSmartPtr<RFBServerSettings> settingsCopy() const override { return RFBServerSettings::copyOf(settings()); }
    YResult sendPointerEvent(int32_t mask, int64_t x, int64_t y, bool) override
    {
        // Mask 1 at 10, 20 is logged as "pointer 1 10,20"; the last argument is left out.
        calls.push_back("pointer " + std::to_string(mask) + " " + std::to_string(x) + "," + std::to_string(y));
        return kYResultOK;
    }
    YResult setServerScale(double scale) override
    {
        // std::to_string prints a double with six decimals, so a test has to expect "scale
        // 0.500000" for 0.5.
        calls.push_back("scale " + std::to_string(scale));
        return kYResultOK;
    }
    YResult sendScroll(int64_t, int64_t, float, float) override { return kYResultOK; }
    YResult sendString(const YString*) override { return kYResultOK; }
    YResult sendKeyWithCharacters(uint32_t, const YString*, bool, bool) override { return kYResultOK; }
    YSmartPtr<YString> errorMessage() const override { return errorText; }
    bool isObserveOnly() const override { return observeOnly; }
    bool isInputEncrypted() const override { return false; }

    // The VNC answers.
    void setSecurityChoice(int32_t type, const YString* userName, const YString* password, bool save) override
    {
        // Type 2 with no user name, password "pw" and saving on gives "security 2 <null> pw 1". An
        // absent text thus differs from an empty one, which leaves two spaces in a row.
        calls.push_back("security " + std::to_string(type) + " " + text(userName) + " " + text(password) + " " +
                        std::to_string(save));
    }
    // Two interfaces each bring a selectSession; the argument type picks the overload, and the
    // words "apple" and "hvp" keep them apart in the log.
    YResult selectSession(int32_t command) override
    {
        calls.push_back("apple session " + std::to_string(command));
        return kYResultOK;
    }
    void setServerApproval(bool, bool) override {}
    // The HVP answers.
    void authenticate(HVPClientAuthCredentials* credentials) override
    {
        calls.push_back("hvp auth " + std::to_string(credentials->type) + " " + text(credentials->login) + " " +
                        text(credentials->secret) + " " + std::to_string(credentials->needStoreAuth));
    }
    void selectSession(const YString* sessionID) override { calls.push_back("hvp session " + text(sessionID)); }
    // Apple features and screen locking.
    HVAppleDrag* dragObject() const override { return nullptr; }
    YResult startDrag() override { return kYResultOK; }
    YResult drop() override { return kYResultOK; }
    YResult dropWithoutData() override { return kYResultOK; }
    YResult retrieveFiles(YObject*, YObject*) override { return kYResultOK; }
    bool isScreenLockingSupported() const override { return lockable; }
    bool isScreenLockStateKnown() const override { return false; }
    void setScreenLocked(bool, const YString*) override {}
    bool isScreenLocked() const override { return false; }

    // Events, as the session thread raises them.
    void raiseError(int32_t code) { fire(onError, code); }
    void raiseAuthResult(int32_t code) { fire(onAuthResult, code); }
    void raiseProgress(int32_t percent) { fire(onFramebufferProgress, percent); }
    void raiseValidated() { fire(onFramebufferValidated); }
    void raiseReconnectStarting() { fire(onAutoreconnectStarting); }
    void raiseReconnectFinished() { fire(onAutoreconnectFinished); }
    void raiseSizeChanged() { fire(onSizeChanged, int64_t(640), int64_t(480)); }
    // The array belongs to this statement alone and is released when fire returns, unless a
    // receiver has taken its own reference.
    void raiseSecurityTypes(std::initializer_list<int32_t> types) { fire(needsAuthentication, numbers(types).get()); }
    void raiseSessionSelectWaiting() { fire(waitingForAccept); }
    void raiseSessionSelect(const char* user, bool wouldAsk, bool wouldLogin)
    {
        // No user is passed on as a null name, not as an empty string.
        YSmartPtr<YString> name = user ? YString::stringWithUTF8String(user) : nullptr;
        fire(sessionSelectRequested, name.get(), wouldAsk, wouldLogin);
    }
    void raiseSessionSelectFailed() { fire(sessionSelectFailed); }
    void raiseHVPAuthTypes(std::initializer_list<int32_t> types) { fire(onAuthTypesRequested, numbers(types).get()); }
    void raiseHVPSessions(YArray* sessions) { fire(onSessionsAvailable, sessions); }
    void raiseUserInfo(const char* user, YBitmap* picture)
    {
        YSmartPtr<YString> name = user ? YString::stringWithUTF8String(user) : nullptr;
        fire(userInfoReceived, name.get(), picture);
    }
    // The session's own settings copy.
    RFBServerSettings* ownSettings() const { return settings(); }

    std::vector<std::string> calls;
    std::vector<YSmartPtr<RFBServerSettings>> live;
    uint32_t initFlags = 0;
    YSmartPtr<SSHServerSettings> sshHost;
    YSmartPtr<YMutableDictionary> hostsTable;
    // Null until the test sets it; errorMessage returns it as it stands. The flags below are
    // likewise plain switches that the test sets before the multi-viewer reads them.
    YSmartPtr<YString> errorText;
    bool cancelled = false;
    bool observeOnly = false;
    bool lockable = false;

private:
    // The callback's parameter types and the passed values are deduced as separate packs, so a
    // mutable array or a literal need not match the declared type exactly. The call inside must
    // name the base class: this template hides the inherited fire, and an unqualified call would
    // come back here.
    template <class... Args, class... Values>
    void fire(YCallback<HVRemoteConnection*, Args...>& list, Values... values)
    {
        HVRemoteConnection::fire(list, values...);
    }
    static std::string text(const YString* value) { return value ? value->UTF8String() : "<null>"; }
    static YSmartPtr<YMutableArray> numbers(std::initializer_list<int32_t> values)
    {
        // An empty list yields an empty array, not null; order and duplicates are kept.
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (int32_t value : values) array->addObject(YNumber::numberWithInt(value));
        return array;
    }
};

} // namespace halvane::test::multiviewer
