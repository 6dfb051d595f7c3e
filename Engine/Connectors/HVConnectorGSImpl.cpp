/*
 * Turns a cloud request into at most one event per attempt. The clientconnect request goes out
 * from the main thread; its answer leads to a new hub connection, whose streams or failure come
 * back on a thread with a run loop of its own. A recursive mutex guards the shared state and stays
 * held while an event fires, so a handler may call back in on the same thread. Outcomes of a
 * replaced request or hub are recognised by comparing pointers and ignored. Cancelling is final: a
 * later connect sends nothing.
 */
#include "Engine/Connectors/HVConnectorGSImpl.h"

#include "Engine/Hub/HVHyperSettings.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

namespace {
constexpr const char* kHVConnectorGSTag = "HVConnectorGS";
// The one stream cipher the client asks for and applies: AES-128-CBC, with a 16-byte key.
constexpr const char* kStreamCipher = "aes128_cbc";
constexpr uint64_t kStreamKeyLength = 16;
} // namespace

const YClassName HVConnectorGSImpl::kClassName = "HVConnectorGSImpl";

HVConnectorGSImpl::HVConnectorGSImpl() = default;

HVConnectorGSImpl::~HVConnectorGSImpl()
{
    // A request still in flight holds this object, so none is left here; the thread is stopped as
    // cancel stops it.
    {
        Lock lock(mutex_);
        cancelled_ = true;
        stopThread(lock);
        // threadMain stops the hub only if it got as far as running its loop; for a thread that
        // failed to start or found itself cancelled, this call does it.
        if (hub_) hub_->stop();
    }
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "~HVConnectorGSImpl");
}

void* HVConnectorGSImpl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVConnectorGS::cast(name);
}

void HVConnectorGSImpl::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVConnectorGS::kClassName,
                                                           &createConnector, 1);
}

YObject* HVConnectorGSImpl::createConnector()
{
    return new HVConnectorGSImpl;
}

void HVConnectorGSImpl::connect(const YString* machineUID, const YString* token, bool tcpEnabled)
{
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "starting connect through GS");
    {
        Lock lock(mutex_);
        machineUID_ = const_cast<YString*>(machineUID);
        token_ = const_cast<YString*>(token);
        tcpEnabled_ = tcpEnabled;
        session_ = HVGSConnection::sharedConnection();
        // A new attempt may report again, while the hub of the previous one, perhaps still
        // running, is muted until startHyperConnection puts a new one in place. cancelled_ is
        // deliberately not reset here.
        reported_ = false;
        hubCurrent_ = false;
    }
    sendClientConnect();
}

void HVConnectorGSImpl::sendClientConnect()
{
    // The cloud session's messages live on the main thread.
    if (!YThread::isMainThread()) {
        YPerformOnMainThread(YMakeSelector(this, &HVConnectorGSImpl::sendOnMainThread).get(), false);
        return;
    }
    sendOnMainThread();
}

void HVConnectorGSImpl::sendOnMainThread()
{
    YSmartPtr<HVGSMessage> message;
    {
        Lock lock(mutex_);
        // Checked here and not in sendClientConnect, because a cancel can come between posting
        // this call and its turn on the main thread.
        if (cancelled_ || !session_) return;
        YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
        body->setOptionalObjectForKey(machineUID_, YStr("machineuid"));
        body->setObjectForKey(YStr(kStreamCipher), YStr("crypt"));
        // A null token leaves the key out: the body has three entries with a token and two
        // without.
        body->setOptionalObjectForKey(token_, YStr("token"));
        YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "sending clientconnect to %Y", machineUID_.get());
        message = session_->newMessage(YStr("clientconnect"), body, false);
        if (!message) return;
        // A repeated connect drops the earlier request first. requestHeld_ stands for a single
        // reference, so the old one must be given back before retain() takes the next.
        if (request_) {
            request_->cancel();
            releaseRequest(request_);
        }
        // Set before the send, since both handlers accept only the message that request_ points
        // to.
        request_ = message;
        message->finishedHandlers.addSynchronous(this, &HVConnectorGSImpl::onClientConnectAnswer);
        message->failedHandlers.addSynchronous(this, &HVConnectorGSImpl::onClientConnectFailed);
        retain();
        requestHeld_ = true;
    }
    message->send();
}

// On the main thread, with the mutex held.
void HVConnectorGSImpl::releaseRequest(HVGSMessage* message)
{
    message->finishedHandlers.removeTarget(this);
    message->failedHandlers.removeTarget(this);
    // Makes a second call harmless: cancelRequest may run after the answer has already given the
    // reference back, and another release would take one that belongs to somebody else.
    if (!requestHeld_) return;
    requestHeld_ = false;
    // The caller holds its own reference, so this is never the last one.
    release();
}

void HVConnectorGSImpl::cancelRequest()
{
    Lock lock(mutex_);
    if (!request_) return;
    request_->cancel();
    releaseRequest(request_);
}

// Events fire with the mutex held, so this waits for one being fired on another thread; after it
// returns, the handlers that were attached are not called by a later outcome.
void HVConnectorGSImpl::removeAllCallbacks()
{
    Lock lock(mutex_);
    connected.clear();
    failed.clear();
}

void HVConnectorGSImpl::cancel()
{
    // Declared before the lock, so it is destroyed after it: dropping the request's reference
    // could otherwise end this object while its mutex is still locked.
    YSmartPtr<HVConnectorGSImpl> keep(this);
    Lock lock(mutex_);
    if (cancelled_) return;
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "cancelling");
    // Set before the thread is stopped, because stopThread lets the mutex go while it joins; an
    // outcome arriving in that gap is then refused by takeOutcome.
    cancelled_ = true;
    if (YThread::isMainThread())
        cancelRequest();
    else
        YPerformOnMainThread(YMakeSelector(this, &HVConnectorGSImpl::cancelRequest).get(), false);
    stopThread(lock);
}

// The reference is taken under the mutex, so the caller's hub stays alive even when a new answer
// replaces hub_ meanwhile.
YSmartPtr<HVHyperConnection> HVConnectorGSImpl::hyperConnection()
{
    Lock lock(mutex_);
    return hub_;
}

YSmartPtr<YThread> HVConnectorGSImpl::thread()
{
    Lock lock(mutex_);
    return thread_;
}

YSmartPtr<HVGSMessage> HVConnectorGSImpl::request()
{
    Lock lock(mutex_);
    return request_;
}

void HVConnectorGSImpl::onClientConnectAnswer(HVGSMessage* message, YDictionary* answer)
{
    YSmartPtr<HVConnectorGSImpl> keep(this);
    Lock lock(mutex_);
    // The answer of a request that a newer connect has replaced.
    if (message != request_.get()) return;
    // Comes before the cancelled check, so the reference taken at the send is given back on either
    // path.
    releaseRequest(message);
    if (cancelled_) return;
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "got clientconnect answer OK");
    YSmartPtr<YArray> tunnels = answer ? YCast<YArray>(answer->objectForKey(YStr("tunnels")).get()) : nullptr;
    YSmartPtr<YString> token = answer ? YCast<YString>(answer->objectForKey(YStr("token")).get()) : nullptr;
    if (!tunnels || !token) {
        YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "GS: no tunnels from server");
        fail(kYResultGSNoTunnelsFromServer);
        return;
    }
    YSmartPtr<YData> key;
    // Success can still leave the key null, which means streams without a key; only a negative
    // code ends the attempt. A 5-byte aes128_cbc key, for example, fails here with
    // kYResultGSBadStreamKey before any hub connection exists.
    if (const YResult taken = streamKeyOfAnswer(answer, &key); taken < 0) {
        fail(taken);
        return;
    }
    startHyperConnection(lock, tunnels, token, key.get());
}

YResult HVConnectorGSImpl::streamKeyOfAnswer(YDictionary* answer, YSmartPtr<YData>* key)
{
    YSmartPtr<YString> cipher = YCast<YString>(answer->objectForKey(YStr("crypt")).get());
    YSmartPtr<YData> bytes = YCast<YData>(answer->objectForKey(YStr("cryptkey")).get());
    if (!cipher || !bytes) {
        YLog(kHVConnectorGSTag, this, kYLogLevelInfo, "the cloud service gave no stream key: the hub streams stay as they are");
        return kYResultOK;
    }
    // Another cipher is not an error, even with a key in the answer: "chacha20" with 16 bytes
    // yields success and no key.
    if (!cipher->isEqualToString(YStr(kStreamCipher).get())) {
        YLog(kHVConnectorGSTag, this, kYLogLevelWarn, "stream cipher %Y is not %s: the hub streams stay as they are", cipher.get(),
             kStreamCipher);
        return kYResultOK;
    }
    if (bytes->length() != kStreamKeyLength) {
        YLog(kHVConnectorGSTag, this, kYLogLevelWarn, "the %s stream key has %llu bytes, not %llu", kStreamCipher,
             (unsigned long long)bytes->length(), (unsigned long long)kStreamKeyLength);
        return kYResultGSBadStreamKey;
    }
    *key = bytes;
    return kYResultOK;
}

// Replaces the hub connection and its thread. The order matters: the old thread is joined before
// its hub is dropped, and the new hub is complete before the thread that uses it starts. The
// caller's lock is passed in because stopThread has to release it for the join.
void HVConnectorGSImpl::startHyperConnection(Lock& lock, YArray* tunnels, YString* token, YData* streamKey)
{
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "starting hyper connection");
    YSmartPtr<HVHyperSettings> settings = YMake<HVHyperSettings>();
    settings->tcpEnabled = tcpEnabled_;
    settings->udpEnabled = true;
    settings->webSocketEnabled = true;
    settings->proxySettings = YProxySettings::currentSettings();
    stopThread(lock);
    // Cancelled while the old thread ended.
    if (cancelled_) return;
    if (hub_) {
        hub_->stop();
        hub_ = nullptr;
    }
    YSmartPtr<HVGSConnection> session = session_;
    hub_ = YMake<HVHyperConnection>(token, tunnels, session ? session->sessionID().get() : nullptr,
                                    session ? session->machineUID().get() : nullptr, machineUID_.get(),
                                    settings);
    // Known before the hub's thread runs: the session reads it once the hub has connected.
    hub_->setStreamKey(streamKey);
    // From here on the hub's events count. The mutex is still held, so the new thread waits at the
    // top of threadMain until this method and its caller are done.
    hubCurrent_ = true;
    thread_ =
        YThread::threadWithTarget(YMakeSelector(this, &HVConnectorGSImpl::threadMain).get(), "Vevud", true);
    if (thread_->start() < 0) {
        thread_ = nullptr;
        fail(kYResultFail);
    }
}

void HVConnectorGSImpl::onClientConnectFailed(HVGSMessage* message, YResult code)
{
    YSmartPtr<HVConnectorGSImpl> keep(this);
    Lock lock(mutex_);
    if (message != request_.get()) return;
    releaseRequest(message);
    if (cancelled_) return;
    // Two codes are translated and the rest pass unchanged: -10007 becomes -10117, -1500 becomes
    // -10054, and -10002 stays -10002.
    if (code == kHVGSStatusAccessCodeRequired) {
        YLog(kHVConnectorGSTag, this, kYLogLevelDebug,
             "clientconnect access code required, reporting agent is outdated");
        fail(kYResultGSAgentOutdated);
        return;
    }
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "failed client connect %d", code);
    fail(code == kYResultRFBClientAddressResolveError ? kYResultGSUnreachable : code);
}

// With the mutex held.
void HVConnectorGSImpl::fail(YResult code)
{
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "gs fail %d", code);
    if (!takeOutcome("failure")) return;
    // Called with the mutex held, so handlers on other threads cannot slip in between taking the
    // outcome and reporting it.
    failed.call(this, code);
}

// With the mutex held: true for the attempt's first outcome.
bool HVConnectorGSImpl::takeOutcome(const char* what)
{
    // After a cancel the outcome is dropped without a log line and reported_ stays as it was.
    if (cancelled_) return false;
    if (reported_) {
        YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "dropping a later %s of the hub connection", what);
        return false;
    }
    reported_ = true;
    return true;
}

void HVConnectorGSImpl::threadMain()
{
    Lock lock(mutex_);
    YSmartPtr<YThread> current = YThread::currentThread();
    // stopThread cancels the thread under the same mutex, so a thread stopped before this point
    // sees it here and leaves without creating a loop that nobody would stop.
    if (current && current->isCancelled()) return;
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    // Published under the mutex so that stopThread, called from another thread, can end the loop.
    runLoop_ = loop;
    YSmartPtr<HVHyperConnection> hub = hub_;
    hub->connected.addSynchronous(this, &HVConnectorGSImpl::onHyperConnected);
    hub->failed.addSynchronous(this, &HVConnectorGSImpl::onHyperFailed);
    hub->start(loop);
    // The loop runs without the mutex; holding it would block cancel and the main thread's
    // handlers for as long as the hub lives.
    lock.unlock();
    loop->run();
    lock.lock();
    hub->stop();
    loop->dumpDebugInfo();
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "HVConnectorGSImpl thread terminated");
}

// With the mutex held; lets it go while the thread ends, so that its handlers can take it.
void HVConnectorGSImpl::stopThread(Lock& lock)
{
    if (runLoop_) runLoop_->stop();
    runLoop_ = nullptr;
    YSmartPtr<YThread> thread = thread_;
    if (!thread) return;
    thread->cancel();
    // A handler on the thread itself that cancels: its loop is stopped, and the body ends once
    // the handler has returned.
    if (thread != YThread::currentThread()) {
        lock.unlock();
        thread->join();
        lock.lock();
    }
    // The mutex was free during the join, so thread_ may have changed; only the thread that was
    // stopped here is cleared.
    if (thread_ == thread) thread_ = nullptr;
}

void HVConnectorGSImpl::onHyperConnected(HVHyperConnection* hub, YInputStream* input, YOutputStream* output)
{
    Lock lock(mutex_);
    // Refuses a replaced hub, and also the current one while a new connect still waits for its
    // answer.
    if (hub != hub_.get() || !hubCurrent_) return;
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "hyper conn succeeded, mode %Y", hub->modeName().get());
    // Taken before the streams are stored, so a connection completed after a reported failure
    // leaves input_ and output_ untouched.
    if (!takeOutcome("connection")) return;
    input_ = input;
    output_ = output;
    connected.call(this, input, output);
}

void HVConnectorGSImpl::onHyperFailed(HVHyperConnection* hub, YResult code)
{
    Lock lock(mutex_);
    if (hub != hub_.get() || !hubCurrent_) return;
    YLog(kHVConnectorGSTag, this, kYLogLevelDebug, "hyper conn failed");
    // Goes through the same first-outcome check as a refused request, so a hub that drops after
    // connecting is logged and not reported as a failure.
    fail(code);
}
