#pragma once
// The SSH tunnel connector over the network layer's SSH session (see HVConnectorSSH).
//
// The start and the channel run on the session thread; answers and cancel come from any thread.
// The mutex is released around every blocking SSH call and while waiting for an answer, and
// cancel shuts the SSH connection's socket down, so a handshake, a login or a channel open in
// progress ends at once.

#include "Engine/Connectors/HVConnectorSSH.h"

#include <condition_variable>
#include <mutex>

class HVSSHKnownHosts;
class YArray;
class YData;
class YSSHSocketTunnel;

class HVConnectorSSHImpl : public HVConnectorSSH {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kSessionTimeout = 60.0;

    HVConnectorSSHImpl();
    ~HVConnectorSSHImpl() override;
    void* cast(YClassName name) const override;
    static void registerClass();

    YResult start(RFBServerSettings* entry, SSHServerSettings* sshHost, YSocket* socket, bool haveSettings,
                  bool quiet) override;
    YResult openDirectChannel(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output) override;
    YResult openLocalForward(YSmartPtr<YSocketEndpoint>* listenEndpoint) override;
    YSmartPtr<YSSHSession> session() const override;
    void removeAllCallbacks() override;
    void cancel() override;
    void setPassword(const YString* password) override;
    void setPassphrase(const YString* passphrase) override;
    void setHostKeyAccepted(bool accepted) override;
    YSmartPtr<YString> hostKeyRefusal() const override;

    // The keyboard-interactive responder: answers only a challenge of exactly one prompt that
    // contains "password:" (any letter case), with the stored password or else the one the user
    // gives when asked (asked at most once per start); null (no answer) otherwise.
    YSmartPtr<YArray> answerChallenge(YString* name, YString* instruction, YArray* prompts);

    // The last failure the local forwarder reported; 0 when none.
    int32_t lastForwarderError() const;
    // Where accepted host keys are looked up and kept; the data folder's store unless replaced.
    void setKnownHosts(HVSSHKnownHosts* store);
    // The ports the local forwarder tries (kLocalForwardPortCount from kLocalForwardFirstPort unless
    // set): a test fills a range of its own without taking the forwards of programs beside it.
    void setLocalForwardPorts(int32_t first, int32_t count);

private:
    using Lock = std::unique_lock<YMutexInline>;

    YResult checkHostKey(Lock& lock, YSSHSession* session);
    // Keeps the words for an unknown key that was refused or could not be asked about.
    void refuseHostKey(const YString* host, int32_t port, const YString* keyType, const YString* fingerprint);
    YResult authenticate(Lock& lock, YSSHSession* session, const YArray* methods);
    YResult authenticateWithKey(Lock& lock, YSSHSession* session);
    // Fires the request and waits for setPassword or setPassphrase; null when cancelled.
    YSmartPtr<YString> askForSecret(Lock& lock, YCallback<HVConnectorSSH*>& request);
    // The stored secret when settings are used and it is not empty, else null.
    YSmartPtr<YString> storedSecret(const YString* value) const;
    void keepAnswer(const YString* secret, bool password);
    void forwarderFailed(YResult code);
    // The SSH host's name as the user gave it (the entry's address when the host has none).
    YSmartPtr<YString> sshHostName() const;
    // Runs the call with the mutex released.
    template <class Call> auto unlocked(Lock& lock, Call call)
    {
        lock.unlock();
        auto result = call();
        lock.lock();
        return result;
    }

    std::condition_variable_any answered_;
    bool haveSettings_ = false;
    YSmartPtr<RFBServerSettings> entry_;
    YSmartPtr<SSHServerSettings> sshHost_;
    bool cancelled_ = false;
    YSmartPtr<YSSHSocketTunnel> forwarder_;
    int32_t localForwardFirstPort_ = kLocalForwardFirstPort;
    int32_t localForwardPortCount_ = kLocalForwardPortCount;
    YSmartPtr<YSSHSession> session_;
    YSmartPtr<YSocket> socket_;
    int32_t lastForwarderError_ = 0;
    YSmartPtr<YString> suppliedSecret_;
    bool secretAnswered_ = false;
    bool passwordAsked_ = false;
    bool hostKeyAnswered_ = false;
    bool hostKeyAccepted_ = false;
    YSmartPtr<YString> user_;
    YSmartPtr<YString> authType_;
    YSmartPtr<YData> privateKey_;
    YSmartPtr<HVSSHKnownHosts> knownHosts_;
    YSmartPtr<YString> hostKeyRefusal_;
};
