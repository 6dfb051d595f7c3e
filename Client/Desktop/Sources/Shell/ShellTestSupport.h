#pragma once
// What the shell's tests share: a policy whose four switches the tests turn (installed ahead of
// the shipped one, permissive until a test changes it), a stand-in for the dispatcher's two
// server-connection interfaces that records each call with the connection's state at that time,
// and the base of recording sessions that take the entries of a test kind of their own.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace halvane::test::shell {

struct PolicySwitches {
    bool cloudAllowed = true;
    bool clipboardAutoSyncAllowed = true;
    bool appleVirtualSessionForced = false;
    bool sleepNotificationAllowed = true;
};

class SwitchablePolicy : public HVGlobalPolicy {
public:
    // Defined here so that every test file of the program names one object (see TestPolicy).
    static inline const char kClassNameText[] = "ShellSwitchablePolicy";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }

    using Switches = PolicySwitches;
    static inline Switches now;

    static YObject* create() { return new SwitchablePolicy; }
    // Installs the policy once and makes it permissive again.
    static void install()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kClassName) == YNotFound)
            factory->registerImplementation(kClassName, HVGlobalPolicy::kClassName, &create, 0);
        now = Switches{};
    }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVGlobalPolicy::cast(name);
    }
    bool cloudAllowed() const override { return now.cloudAllowed; }
    bool clipboardAutoSyncAllowed() const override { return now.clipboardAutoSyncAllowed; }
    bool appleVirtualSessionForced() const override { return now.appleVirtualSessionForced; }
    bool sleepNotificationAllowed() const override { return now.sleepNotificationAllowed; }
};

// The policy is in place before the first test, so that no earlier test makes the shipped policy
// the shared one.
class SwitchablePolicyEnvironment : public testing::Environment {
public:
    void SetUp() override { SwitchablePolicy::install(); }
};
inline testing::Environment* const kSwitchablePolicyEnvironment =
    testing::AddGlobalTestEnvironment(new SwitchablePolicyEnvironment);

// Records "name state" for each call; a test may act inside a call through `then`.
class RecordingConnectionDelegate : public YObject,
                                    public MHVServerConnectionDelegate,
                                    public MHVServerConnectionInitDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    static inline const char kClassNameText[] = "RecordingConnectionDelegate";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVServerConnectionDelegate::kClassName)
            return const_cast<MHVServerConnectionDelegate*>(static_cast<const MHVServerConnectionDelegate*>(this));
        if (name == MHVServerConnectionInitDelegate::kClassName)
            return const_cast<MHVServerConnectionInitDelegate*>(
                static_cast<const MHVServerConnectionInitDelegate*>(this));
        return YObject::cast(name);
    }

    void connectionError(HVServerConnection* c, YResult code) override { note(c, "error " + std::to_string(code)); }
    void connectionSequenceStarted(HVServerConnection* c) override { note(c, "sequenceStarted"); }
    void connectionInitialized(HVServerConnection* c) override { note(c, "initialized"); }
    void connectionFramebufferProgress(HVServerConnection* c, int32_t percent) override
    {
        note(c, "progress " + std::to_string(percent));
    }
    void connectionFramebufferFetched(HVServerConnection* c) override { note(c, "fetched"); }
    void connectionFileManagerReady(HVServerConnection* c, YObject*) override { note(c, "fileManagerReady"); }
    void connectionFocused(HVServerConnection* c) override { note(c, "focused"); }
    void connectionUnfocused(HVServerConnection* c) override { note(c, "unfocused"); }
    void viewerWindowClosed(HVServerConnection* c, YDictionary*) override { note(c, "viewerClosed"); }
    void connectionFirstWindowLoaded(HVServerConnection* c) override { note(c, "firstWindowLoaded"); }

    YResult requestSecurityType(HVServerConnection* c, YArray* types) override
    {
        return note(c, "securityType " + std::to_string(types ? types->count() : 0));
    }
    YResult requestSSHKeyPassphrase(HVServerConnection* c) override { return note(c, "sshPassphrase"); }
    YResult requestSSHPassword(HVServerConnection* c) override { return note(c, "sshPassword"); }
    YResult requestSSHHostKey(HVServerConnection* c, HVConnectorSSH*, YString*) override
    {
        return note(c, "sshHostKey");
    }
    YResult requestAMTPassword(HVServerConnection* c) override { return note(c, "amtPassword"); }
    YResult requestSessionSelect(HVServerConnection* c, YString*, bool, bool) override
    {
        return note(c, "sessionSelect");
    }
    YResult requestRDPAuth(HVServerConnection* c, YString*, YString*, YString*) override
    {
        return note(c, "rdpAuth");
    }
    YResult requestRDPCertificateAcceptance(HVServerConnection* c, YString*, YObject*, bool) override
    {
        return note(c, "rdpCertificate");
    }
    YResult requestVNCServerApproval(HVServerConnection* c, MHVRemoteConnectionRFB*, YData*) override
    {
        return note(c, "vncServerApproval");
    }
    YResult requestVNCSecurityLowering(HVServerConnection* c, MHVRemoteConnectionRFB*, int32_t, int32_t) override
    {
        return note(c, "vncSecurityLowering");
    }
    YResult requestRDPGatewayAuth(HVServerConnection* c, YString*, YString*, YString*) override
    {
        return note(c, "rdpGatewayAuth");
    }
    YResult requestHVPAuth(HVServerConnection* c, YObject*) override { return note(c, "hvpAuth"); }
    YResult requestHVPSessionSelect(HVServerConnection* c, YArray*) override { return note(c, "hvpSessionSelect"); }
    void showAuthError(HVServerConnection* c, YResult code, YString* message) override
    {
        authMessage = message ? message->UTF8String() : "<null>";
        note(c, "authError " + std::to_string(code));
    }
    void sessionSelectFailed(HVServerConnection* c) override { note(c, "sessionSelectFailed"); }
    YResult msrdpDialogVisibilityChanged(HVServerConnection* c, bool visible) override
    {
        return note(c, "msrdpDialog " + std::to_string(int(visible)));
    }

    // "name state" of every call so far, space-separated in brackets.
    std::string all() const
    {
        std::string out;
        for (const std::string& e : events)
            out += "[" + e + "]";
        return out;
    }
    bool has(const std::string& event) const
    {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }

    std::vector<std::string> events;
    std::string authMessage;
    std::function<void(HVServerConnection*, const std::string&)> then;

private:
    YResult note(HVServerConnection* c, const std::string& name)
    {
        events.push_back(name + " " + std::to_string(c ? c->state() : -1));
        if (then) then(c, name);
        return 0;
    }
};

// A recording session that takes only the entries whose connection type is Session::kType, so
// that a test makes it through the class factory like a protocol's session; Session names its
// class with kSessionClassName and offers the interfaces it tests in its own cast.
template <class Session> class TestKindSession : public remote_connection_test::RecordingSession {
public:
    YClassName className() const override { return Session::kSessionClassName; }
    bool acceptsSettings(const YObject* settings) const override
    {
        const auto* entry = YCastPtr<HVCommonSettings>(settings);
        YSmartPtr<YString> type = entry ? entry->connectionType() : nullptr;
        return type && std::string(type->UTF8String()) == Session::kType;
    }
    static Session* of(HVRemoteConnection* session)
    {
        return session ? static_cast<Session*>(session->cast(Session::kSessionClassName)) : nullptr;
    }
    static YObject* create() { return new Session; }
    static void install()
    {
        static const bool installed = [] {
            YClassFactory::sharedFactory()->registerImplementation(Session::kSessionClassName,
                                                                   HVRemoteConnection::kClassName, &create, 0);
            return true;
        }();
        (void)installed;
    }
};

} // namespace halvane::test::shell
