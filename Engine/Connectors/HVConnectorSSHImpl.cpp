/*
 * Logs in to an SSH host and then opens a channel or a local port forwarder over that session.
 * start() runs the handshake, the host key check and the authentication in this order and keeps
 * the session for openDirectChannel() and openLocalForward(). mutex_ guards the shared state and
 * is released around the blocking session calls, so that answers and cancel() can come in from
 * other threads. Questions to the user wait on answered_ until a flag is set under the mutex.
 * Nothing here sets cancelled_ back to false, so a cancelled connector cannot be started again.
 */
#include "Engine/Connectors/HVConnectorSSHImpl.h"

#include "Engine/Connectors/HVSSHKnownHosts.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YSelectorMethodReturns.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/SSH/YSSHChannel.h"
#include "ZoduDideruz/SSH/YSSHInputStream.h"
#include "ZoduDideruz/SSH/YSSHOutputStream.h"
#include "ZoduDideruz/SSH/YSSHSession.h"
#include "ZoduDideruz/SSH/YSSHSocketTunnel.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <sys/socket.h>

namespace {

constexpr const char* kHVConnectorSSHImplTag = "HVConnectorSSHTunnel";
constexpr double kChannelRetryWait = 0.01;

// Null text matches nothing, so an SSH host without a login kind ends as unsupported in
// authenticate().
bool equalsText(const YString* text, const char* expected)
{
    YSmartPtr<YString> other = YStr(expected);
    return text && text->isEqualToString(other.get());
}

// Compares whole names, not parts of them, and skips list entries that are not strings. The list
// itself must not be null.
bool offers(const YArray* methods, const char* name)
{
    YSmartPtr<YString> wanted = YStr(name);
    for (uint64_t i = 0; i < methods->count(); ++i) {
        const YString* method = YCastPtr<YString>(methods->objectAtIndex(i));
        if (method && method->isEqualToString(wanted.get())) return true;
    }
    return false;
}

bool isEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

YObject* createConnector()
{
    return new HVConnectorSSHImpl;
}

} // namespace

const YClassName HVConnectorSSHImpl::kClassName = "HVConnectorSSHImpl";

HVConnectorSSHImpl::HVConnectorSSHImpl() = default;

HVConnectorSSHImpl::~HVConnectorSSHImpl()
{
    // The forwarder's thread calls back into this object: it must be gone first.
    if (forwarder_) {
        forwarder_->stop();
        // Joined without mutex_ held: the thread may be inside forwarderFailed(), which takes that
        // mutex, and the join would then never return.
        if (YSmartPtr<YThread> thread = forwarder_->thread()) thread->join();
    }
}

void* HVConnectorSSHImpl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVConnectorSSH::cast(name);
}

// Registers under the base class's name as well, because that is the name HVConnectorSSH::create()
// asks the factory for.
void HVConnectorSSHImpl::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVConnectorSSH::kClassName,
                                                           &createConnector, 1);
}

// Returns kYResultOK only once the session is logged in. It runs on the caller's thread and can
// block there for as long as the user takes to answer a question.
YResult HVConnectorSSHImpl::start(RFBServerSettings* entry, SSHServerSettings* sshHost, YSocket* socket,
                                  bool haveSettings, bool quiet)
{
    Lock lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!entry || !sshHost || !socket) return kYResultInvalidArguments;
    // Kept as members because other methods need them later: keepAnswer() stores into sshHost_,
    // cancel() shuts down socket_, and the channel and the forwarder take their destination from
    // entry_.
    haveSettings_ = haveSettings;
    entry_ = entry;
    sshHost_ = sshHost;
    socket_ = socket;
    // The user name, the login kind and the key are not secrets the user could be asked for.
    user_ = sshHost->username();
    authType_ = sshHost->authType();
    privateKey_ = sshHost->privateKeyContent();
    // State of an earlier start must not leak into this one: with passwordAsked_ still true,
    // answerChallenge() would not ask the user at all.
    suppliedSecret_ = nullptr;
    secretAnswered_ = passwordAsked_ = false;
    if (!quiet) establishing.call(this);

    YSmartPtr<YSSHSession> session = YSSHSession::sessionWithSocket(socket);
    if (!session) return kYResultSSHFailed;
    session_ = session;
    // The handshake and login calls are not repeated on kYResultSocketInProgress, so the session
    // has to block here. openDirectChannel() later switches it to non-blocking.
    session->setBlocking(true);
    session->setTimeout(kSessionTimeout);
    YResult result = unlocked(lock, [&] { return session->handshake(); });
    // Checked before the result: cancel() shuts the socket down, which can make the handshake
    // fail, and the caller should then see the cancel instead of that error.
    if (cancelled_) return kYResultCancelled;
    if (result < 0) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "[ssh handshake] error: %d.", result);
        hostKeyRefusal_ = session->algorithmRefusal();
        return result;
    }
    // Before anything of the user's goes to the peer.
    result = checkHostKey(lock, session.get());
    if (result < 0) return result;

    YSmartPtr<YString> user = user_;
    YSmartPtr<YArray> methods = unlocked(lock, [&] { return session->authenticationMethods(user.get()); });
    if (cancelled_) return kYResultCancelled;
    if (!methods) {
        // No list is also what a failed request gives: only the session knows which it was.
        if (session->isAuthenticated()) return kYResultOK;
        // A last error of zero or above would read as success to the caller, so it is turned into
        // kYResultSSHFailed.
        YResult failure = session->lastError();
        return failure < 0 ? failure : kYResultSSHFailed;
    }
    result = authenticate(lock, session.get(), methods.get());
    if (cancelled_) return kYResultCancelled;
    if (result < 0) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "[ssh auth] error: %d.", result);
        return result;
    }
    return kYResultOK;
}

// The name under which the host key is looked up, stored and shown. A host made only of blanks
// counts as missing, and the entry's address takes its place. Changing this rule would make keys
// stored under the old name look unknown.
YSmartPtr<YString> HVConnectorSSHImpl::sshHostName() const
{
    YSmartPtr<YString> host = sshHost_ ? sshHost_->host() : nullptr;
    YSmartPtr<YMutableString> trimmed = host ? host->stringByTrimmingWhitespace() : nullptr;
    if (trimmed && trimmed->length() > 0) return YSmartPtr<YString>(trimmed);
    return entry_ ? entry_->address() : nullptr;
}

// Succeeds when the offered key equals the stored one or the user accepts it now. A stored key
// that differs is refused without a question; the user is asked only when nothing is stored for
// this host and port. Called with mutex_ held through lock, which the wait for the answer
// releases.
YResult HVConnectorSSHImpl::checkHostKey(Lock& lock, YSSHSession* session)
{
    YSmartPtr<YString> legacy = session->hostKeyFingerprint();
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelInfo, "SSH host fingerprint [%s]",
         legacy ? legacy->UTF8String() : "");
    YSmartPtr<YString> fingerprint = session->hostKeySHA256Fingerprint();
    YSmartPtr<YString> keyType = session->hostKeyTypeName();
    if (!fingerprint || !legacy) return kYResultSSHFailed;
    YSmartPtr<HVSSHKnownHosts> store = knownHosts_ ? knownHosts_ : HVSSHKnownHosts::defaultStore();
    YSmartPtr<YString> host = sshHostName();
    const char* hostText = host ? host->UTF8String() : "";
    const int32_t port = static_cast<int32_t>(sshHost_->port());
    hostKeyRefusal_ = nullptr;
    YSmartPtr<YString> known = store ? store->fingerprintForHost(host.get(), port) : nullptr;
    // For example, a stored "SHA256:abc" is compared with the SHA-256 form of the offered key, and
    // a stored text without that prefix with the older form. On a mismatch the stored entry is
    // left as it is, so the next start refuses the key again.
    if (known) {
        // Keys accepted before SHA-256 fingerprints were kept are compared in their SHA-1 form.
        const bool sha256 = known->hasPrefix(YStr("SHA256:").get());
        if (known->isEqualToString(sha256 ? fingerprint.get() : legacy.get())) return kYResultOK;
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "SSH host key of %s port %d changed, accepted was [%s]",
             hostText, port, known->UTF8String());
        hostKeyRefusal_ = YString::stringWithFormat(
            "The SSH host key of %s (port %d) has changed: the key accepted before has the fingerprint %s, the "
            "one offered now (%s) has %s. The connection was refused; someone may be listening in.",
            hostText, int(port), known->UTF8String(), keyType ? keyType->UTF8String() : "unknown",
            fingerprint->UTF8String());
        return kYResultSSHHostKeyChanged;
    }
    // Without a listener nobody would be told of the question, so the key is refused at once
    // instead of waiting.
    if (hostKeyRequest.isEmpty()) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "unknown SSH host key and nobody to accept it");
        refuseHostKey(host.get(), port, keyType.get(), fingerprint.get());
        return kYResultSSHHostKeyNotAccepted;
    }
    // Cleared before the event goes out: a reset after it could wipe an answer a listener has
    // already given, and the wait would go on.
    hostKeyAnswered_ = hostKeyAccepted_ = false;
    hostKeyRequest.call(this, host.get(), port, keyType.get(), fingerprint.get());
    while (!hostKeyAnswered_ && !cancelled_)
        answered_.wait(lock);
    // Cancel comes before the answer: a key accepted at the same moment is not stored.
    if (cancelled_) return kYResultCancelled;
    if (!hostKeyAccepted_) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelInfo, "SSH host key refused");
        refuseHostKey(host.get(), port, keyType.get(), fingerprint.get());
        return kYResultSSHHostKeyNotAccepted;
    }
    // Accepted for this connection even when it cannot be kept for the next.
    if (!store || store->setFingerprintForHost(fingerprint.get(), host.get(), port) < 0)
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "accepted SSH host key not remembered");
    return kYResultOK;
}

void HVConnectorSSHImpl::refuseHostKey(const YString* host, int32_t port, const YString* keyType,
                                       const YString* fingerprint)
{
    hostKeyRefusal_ = YString::stringWithFormat(
        "The authenticity of SSH host %s (port %d) can't be established: its %s key %s was not accepted.",
        host ? host->UTF8String() : "", int(port), keyType ? keyType->UTF8String() : "unknown",
        fingerprint ? fingerprint->UTF8String() : "");
}

YSmartPtr<YString> HVConnectorSSHImpl::hostKeyRefusal() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return hostKeyRefusal_;
}

// The login kind in the settings decides, and the host must offer a method that fits it. With the
// public key kind and a host offering "publickey" and "password", the key is used. With the
// password kind and a host offering only "publickey", the result is
// kYResultSSHUnsupportedAuthentication. If both "password" and "keyboard-interactive" are offered,
// only "password" is tried.
YResult HVConnectorSSHImpl::authenticate(Lock& lock, YSSHSession* session, const YArray* methods)
{
    const bool interactive = offers(methods, "keyboard-interactive");
    const bool password = offers(methods, "password");
    const bool publicKey = offers(methods, "publickey");
    if (publicKey && equalsText(authType_.get(), "ssh.tunnelAuthType.publickey"))
        return authenticateWithKey(lock, session);
    if ((!interactive && !password) ||
        !equalsText(authType_.get(), "ssh.tunnelAuthType.passwordOrInteractive"))
        return kYResultSSHUnsupportedAuthentication;
    YSmartPtr<YString> user = user_;
    if (password) {
        YSmartPtr<YString> secret = storedSecret(sshHost_->password().get());
        if (!secret) secret = askForSecret(lock, passwordRequest);
        // An empty answer is still a string, so null stands for a cancel.
        if (!secret) return kYResultCancelled;
        return unlocked(lock, [&] { return session->authenticateWithPassword(user.get(), secret.get()); });
    }
    // The session calls answerChallenge() during this login, and that method locks mutex_ itself,
    // so the login runs with the mutex released.
    auto responder = YMakeSelectorReturns(this, &HVConnectorSSHImpl::answerChallenge);
    return unlocked(lock,
                    [&] { return session->authenticateKeyboardInteractive(user.get(), responder.get()); });
}

YResult HVConnectorSSHImpl::authenticateWithKey(Lock& lock, YSSHSession* session)
{
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelInfo, "trying to auth with public key.");
    if (!privateKey_ || privateKey_->length() == 0) return kYResultSSHPrivateKeyNotSet;
    YSmartPtr<YString> user = user_;
    YSmartPtr<YData> key = privateKey_;
    auto login = [&](const YString* passphrase) {
        return unlocked(lock, [&] {
            return session->authenticateWithPublicKey(user.get(), nullptr, key.get(), passphrase);
        });
    };
    // A stored passphrase gets one try and its result is final: a wrong one ends in an error, not
    // in a question.
    if (YSmartPtr<YString> stored = storedSecret(sshHost_->publicKeyPassphrase().get()))
        return login(stored.get());
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelInfo, "SSH attempt with empty key passphrase");
    // A key that has no passphrase logs in here without a question. Any failure of this try leads
    // to the question, and then the result of the second try counts.
    YResult result = login(nullptr);
    if (cancelled_) return kYResultCancelled;
    if (result == kYResultOK) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelInfo, "SSH attempt with empty key passphrase: succeeded");
        return kYResultOK;
    }
    YSmartPtr<YString> passphrase = askForSecret(lock, passphraseRequest);
    if (!passphrase) return kYResultCancelled;
    return login(passphrase.get());
}

// Null tells the caller to ask the user. That is the case without have-settings, even if the host
// holds a secret, and also for an empty stored value.
YSmartPtr<YString> HVConnectorSSHImpl::storedSecret(const YString* value) const
{
    if (!haveSettings_ || isEmpty(value)) return nullptr;
    return YSmartPtr<YString>(const_cast<YString*>(value));
}

// Needs mutex_ held through lock; the wait releases it so that keepAnswer() or cancel() can run.
// Flag and secret are reset before the event, so an answer to an earlier question cannot end this
// wait.
YSmartPtr<YString> HVConnectorSSHImpl::askForSecret(Lock& lock, YCallback<HVConnectorSSH*>& request)
{
    secretAnswered_ = false;
    suppliedSecret_ = nullptr;
    request.call(this);
    // Only an answer or cancel ends the wait; any other wake-up waits again.
    while (!secretAnswered_ && !cancelled_)
        answered_.wait(lock);
    if (cancelled_) return nullptr;
    return suppliedSecret_ ? suppliedSecret_ : YString::string();
}

// Answers just one form of challenge: a single prompt that contains "password:" in any letter
// case. "Password: " gets the secret, while "Verification code: " or two prompts at once get null.
YSmartPtr<YArray> HVConnectorSSHImpl::answerChallenge(YString*, YString*, YArray* prompts)
{
    Lock lock(mutex_);
    if (!prompts || prompts->count() != 1) return nullptr;
    const YString* prompt = YCastPtr<YString>(prompts->objectAtIndex(0));
    YSmartPtr<YString> marker = YStr("password:");
    if (!prompt || prompt->rangeOfStringWithOptions(marker.get(), kYStringCaseInsensitive).length == 0)
        return nullptr;
    YSmartPtr<YString> password = storedSecret(sshHost_ ? sshHost_->password().get() : nullptr);
    if (!password && passwordAsked_) {
        // A repeated challenge after a refused answer: the user is not asked a second time.
        password = suppliedSecret_;
    } else if (!password) {
        // Stays set until the next start(), so a second challenge in the same login gets
        // suppliedSecret_ again.
        passwordAsked_ = true;
        password = askForSecret(lock, passwordRequest);
    }
    if (!password) return nullptr;
    return YArray::arrayWithObject(password.get());
}

void HVConnectorSSHImpl::setPassword(const YString* password)
{
    keepAnswer(password, true);
}

void HVConnectorSSHImpl::setPassphrase(const YString* passphrase)
{
    keepAnswer(passphrase, false);
}

// Secret and flag change together under mutex_, so the waiting thread cannot see the flag without
// its secret. A null answer becomes an empty string, because null would be taken for a cancel. An
// empty answer kept in the settings counts as missing at the next start and is asked for again.
void HVConnectorSSHImpl::keepAnswer(const YString* secret, bool password)
{
    Lock lock(mutex_);
    // This attempt always uses the answer; only a host from the settings keeps it for later.
    suppliedSecret_ =
        secret ? YSmartPtr<YString>(YMutableString::stringWithString(secret)) : YString::string();
    secretAnswered_ = true;
    if (haveSettings_ && sshHost_) {
        if (password)
            sshHost_->setPassword(suppliedSecret_.get());
        else
            sshHost_->setPublicKeyPassphrase(suppliedSecret_.get());
    }
    answered_.notify_all();
}

void HVConnectorSSHImpl::setHostKeyAccepted(bool accepted)
{
    Lock lock(mutex_);
    hostKeyAnswered_ = true;
    hostKeyAccepted_ = accepted;
    answered_.notify_all();
}

YResult HVConnectorSSHImpl::openDirectChannel(YSmartPtr<YInputStream>* input,
                                              YSmartPtr<YOutputStream>* output)
{
    Lock lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!session_ || !entry_) return kYResultFail;
    YSmartPtr<YSSHSession> session = session_;
    YSmartPtr<YString> host = entry_->address();
    const int32_t port = static_cast<int32_t>(entry_->port());
    // In this mode an unfinished open comes back as kYResultSocketInProgress, which lets the loop
    // below look at cancelled_ between tries. The session is not switched back afterwards.
    session->setBlocking(false);
    YSmartPtr<YSSHChannel> channel;
    YResult result = kYResultSocketInProgress;
    while (!cancelled_) {
        result = session->openDirectTCPIP(host.get(), port, &channel);
        // The mutex is released only for this wait, which gives cancel() its chance to run; its
        // shutdown of the socket also ends the wait early.
        if (result != kYResultSocketInProgress) break;
        // Waits for the peer's answer on the socket instead of a fixed sleep.
        unlocked(lock, [&] { return socket_->pollReadWithTimeout(kChannelRetryWait); });
    }
    if (cancelled_) return kYResultCancelled;
    if (result < 0) {
        YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "[directTCPIP] error: %d.", result);
        return result;
    }
    // Either pointer may be null when the caller does not want that stream.
    if (input) *input = channel->inputStream();
    if (output) *output = channel->outputStream();
    return kYResultOK;
}

// Used from the next openLocalForward() on. With a count of zero or less, that call fails without
// trying a port.
void HVConnectorSSHImpl::setLocalForwardPorts(int32_t first, int32_t count)
{
    Lock lock(mutex_);
    localForwardFirstPort_ = first;
    localForwardPortCount_ = count;
}

// The forwarder reports failures under its own mutex and the report takes this connector's:
// the forwarder is never called with this connector's mutex held.
YResult HVConnectorSSHImpl::openLocalForward(YSmartPtr<YSocketEndpoint>* listenEndpoint)
{
    Lock lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!session_ || !entry_) return kYResultFail;
    YSmartPtr<YSSHSession> session = session_;
    YSmartPtr<YHostEndpoint> destination =
        YHostEndpoint::endpointWithHost(entry_->address().get(), static_cast<int32_t>(entry_->port()));
    // Copied while the mutex is held, since setLocalForwardPorts() may change both once it is
    // released.
    const int32_t firstPort = localForwardFirstPort_, portCount = localForwardPortCount_;
    lock.unlock();
    YSmartPtr<YString> loopback = YStr("127.0.0.1");
    // With first port 50000 and count 100 this tries 50000 to 50099 in turn. Only a tunnel that
    // could not be made moves on to the next port.
    for (int32_t i = 0; i < portCount; ++i) {
        YSmartPtr<YSocketEndpoint> local = YSocketEndpoint::endpointWithString(loopback.get(), firstPort + i);
        YSmartPtr<YSSHSocketTunnel> tunnel =
            YSSHSocketTunnel::tunnelWithSession(session.get(), destination.get(), local.get());
        if (!tunnel) continue;
        tunnel->addFailureObserver(YMakeSelectorMethod(this, &HVConnectorSSHImpl::forwarderFailed).get());
        lock.lock();
        if (cancelled_) return kYResultCancelled;
        YSmartPtr<YSSHSocketTunnel> previous = forwarder_;
        // Stored before start(), so a cancel() from here on finds this tunnel and stops it.
        forwarder_ = tunnel;
        lock.unlock();
        // An earlier forwarder is replaced, not kept beside the new one. It is stopped only after
        // the unlock, as its failure report may be waiting for mutex_.
        if (previous) previous->stop();
        tunnel->start();
        lock.lock();
        // A cancel that came meanwhile may have stopped the forwarder before it started.
        const bool cancelled = cancelled_;
        lock.unlock();
        if (cancelled) {
            tunnel->stop();
            return kYResultCancelled;
        }
        if (listenEndpoint) *listenEndpoint = local;
        return kYResultOK;
    }
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "no free local port for the SSH forward");
    return kYResultFail;
}

// Entered from the forwarder with its mutex held, so it must not call back into the forwarder.
// After a cancel the code is still recorded, but listeners no longer hear of it.
void HVConnectorSSHImpl::forwarderFailed(YResult code)
{
    Lock lock(mutex_);
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelWarn, "ssh error %d", code);
    lastForwarderError_ = code;
    if (!cancelled_) sshError.call(this, code);
}

int32_t HVConnectorSSHImpl::lastForwarderError() const
{
    Lock lock(mutex_);
    return lastForwarderError_;
}

// Takes effect at the next host key check; null goes back to the default store.
void HVConnectorSSHImpl::setKnownHosts(HVSSHKnownHosts* store)
{
    Lock lock(mutex_);
    knownHosts_ = store;
}

YSmartPtr<YSSHSession> HVConnectorSSHImpl::session() const
{
    Lock lock(mutex_);
    return session_;
}

// With hostKeyRequest cleared, a later unknown host key is refused at once.
void HVConnectorSSHImpl::removeAllCallbacks()
{
    Lock lock(mutex_);
    establishing.clear();
    passphraseRequest.clear();
    passwordRequest.clear();
    sshError.clear();
    hostKeyRequest.clear();
}

// Sets the flag before waking the waiters and shutting the socket down, so whichever thread wakes
// finds cancelled_ already true. Further calls do nothing.
void HVConnectorSSHImpl::cancel()
{
    Lock lock(mutex_);
    if (cancelled_) return;
    YLog(kHVConnectorSSHImplTag, this, kYLogLevelDebug, "cancel");
    cancelled_ = true;
    answered_.notify_all();
    // A blocked SSH call waits on the socket: ending the connection ends the call. The socket
    // stays open (only shut down), so its descriptor is not reused under the blocked call.
    if (socket_ && socket_->descriptor() >= 0) ::shutdown(socket_->descriptor(), SHUT_RDWR);
    // The local reference keeps the forwarder alive after the unlock, even if openLocalForward()
    // replaces the member meanwhile. Stopping it under mutex_ could deadlock with a failure report
    // that waits for that mutex.
    YSmartPtr<YSSHSocketTunnel> forwarder = forwarder_;
    lock.unlock();
    if (forwarder) forwarder->stop();
}
