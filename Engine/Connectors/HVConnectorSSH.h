#pragma once
// The SSH step of a session's road: over a TCP connection to the SSH host it runs the SSH
// handshake, checks the host key against the keys the user accepted, authenticates (password,
// keyboard-interactive or private key) and opens a direct-TCP/IP channel from the SSH host to the
// entry's address and port, or a local port forwarder to it.
//
// When a secret is missing, or the host key is seen for the first time, the start fires an event
// and waits until the user interface answers (setPassword, setPassphrase, setHostKeyAccepted) or
// cancels. The event lists are guarded by callbackMutex(); listeners are called on the thread
// that runs the start (a posting listener lands on the main thread).
//
// Made by the class factory under this class's name; HVConnectorSSHImpl is the implementation.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class RFBServerSettings;
class SSHServerSettings;
class YSSHSession;
class YSocket;
class YSocketEndpoint;
class YString;

// No offered authentication method fits the host's authentication type.
inline constexpr YResult kYResultSSHUnsupportedAuthentication = -2110;
// Public-key authentication is chosen but no private key is stored.
inline constexpr YResult kYResultSSHPrivateKeyNotSet = -2115;

class HVConnectorSSH : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The local forwarder listens on the first free port of this range.
    static constexpr int32_t kLocalForwardFirstPort = 50000;
    static constexpr int32_t kLocalForwardPortCount = 100;

    // A new connector from the class factory; null when none is registered.
    static YSmartPtr<HVConnectorSSH> create();
    void* cast(YClassName name) const override;

    // Connects the SSH session over the connected socket, checks the host key and logs in. With
    // have-settings the stored secrets of the SSH host are used and answers are stored back into
    // it; without, every secret is asked for. Quiet: no establishing event. -3 when cancelled.
    virtual YResult start(RFBServerSettings* entry, SSHServerSettings* sshHost, YSocket* socket,
                          bool haveSettings, bool quiet) = 0;
    // A channel to the entry's address and port; on success both streams are set.
    virtual YResult openDirectChannel(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output) = 0;
    // A forwarder listening on 127.0.0.1 to the entry; 0 with its endpoint, or -1.
    virtual YResult openLocalForward(YSmartPtr<YSocketEndpoint>* listenEndpoint) = 0;
    virtual YSmartPtr<YSSHSession> session() const = 0;
    virtual void removeAllCallbacks() = 0;
    // Final: a waiting or blocked start or channel open ends with -3. Any thread.
    virtual void cancel() = 0;
    // The user's answers to the requests; any thread.
    virtual void setPassword(const YString* password) = 0;
    virtual void setPassphrase(const YString* passphrase) = 0;
    virtual void setHostKeyAccepted(bool accepted) = 0;
    // Why the last start refused the SSH host, in words for the user: its key (the host, and for
    // a changed key both fingerprints), or with kYResultSSHKeyExchangeFailed the outdated
    // algorithms it offers; null when it was not refused for either.
    virtual YSmartPtr<YString> hostKeyRefusal() const = 0;

    // The question for an unknown host key, in OpenSSH's words: "The authenticity of host ...
    // can't be established.", the key's kind and SHA-256 fingerprint.
    static YSmartPtr<YString> hostKeyQuestion(const YString* host, int32_t port, const YString* keyType,
                                              const YString* fingerprint);

    YMutexInline& callbackMutex() const { return mutex_; }

    // The tunnel is being established (connector).
    YCallback<HVConnectorSSH*> establishing;
    // The private key needs its passphrase (connector).
    YCallback<HVConnectorSSH*> passphraseRequest;
    // The SSH host needs the password (connector).
    YCallback<HVConnectorSSH*> passwordRequest;
    // The local forwarder failed (connector, code).
    YCallback<HVConnectorSSH*, int32_t> sshError;
    // An SSH host key not seen before asks to be accepted (connector, host, port, the key's kind,
    // its SHA-256 fingerprint in OpenSSH's form).
    YCallback<HVConnectorSSH*, YString*, int32_t, YString*, YString*> hostKeyRequest;

protected:
    mutable YMutexInline mutex_;
};
