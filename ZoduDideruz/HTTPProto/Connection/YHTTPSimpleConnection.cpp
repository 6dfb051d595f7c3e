#include "ZoduDideruz/HTTPProto/Connection/YHTTPSimpleConnection.h"

#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"
#include "ZoduDideruz/HTTPProto/YHTTPChunkedInputStream.h"
#include "ZoduDideruz/HTTPProto/YHTTPCookie.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/Sockets/YSourceStreamBuffer.h"
#include "ZoduDideruz/ZLib/YGUnZipStream.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

const YClassName YHTTPSimpleConnection::kClassName = "YHTTPSimpleConnection";

namespace {

const char* const kYHTTPSimpleConnectionTag = "YHTTPSimpleConnection";
// The read-ahead kept with a connection: the head and chunk lines are read a byte at a time
// from it, the body in pieces. A large download refills it with one system call for every
// 256 KiB the kernel holds, which a quarter of that made about a third slower.
constexpr int64_t kReadAheadCapacity = 262144;
// The exchange thread lives for one request and calls no deep code (TLS included): a small stack
// saves mapping and faulting the system's 8 MiB one per request.
constexpr uint64_t kExchangeStackSize = 512 * 1024;
// How long a thread left for the next exchange waits for one before it ends.
constexpr double kWaitingLifetime = 5.0;
// How many pauses of the processor (about a hundred microseconds on current x86 processors) a
// thread left for the next exchange looks for it before it sleeps: the owner of a series of small
// exchanges starts the next one within that, and waking a sleeping thread takes longer.
constexpr int kWaitingSpins = 4000;

void pauseProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

bool isExactly(const YString* value, const char* expected)
{
    return value && value->isEqualToString(YStr(expected));
}

// Releases the mutex for a blocking step and takes it again.
class Unlocked {
public:
    explicit Unlocked(YMutexInline& mutex) : mutex_(mutex) { mutex_.unlock(); }
    ~Unlocked() { mutex_.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    YMutexInline& mutex_;
};

// Buffers of body pieces, kept for reuse: a download takes and lets go of one piece after
// another, on two threads, and the allocator would otherwise hand the memory back to the system
// and fault it in again every few pieces.
class PieceBuffers {
public:
    static void* take()
    {
        PieceBuffers& pool = shared();
        {
            std::lock_guard<YMutexInline> lock(pool.mutex_);
            if (!pool.free_.empty()) {
                void* buffer = pool.free_.back();
                pool.free_.pop_back();
                return buffer;
            }
        }
        return YMalloc(YHTTPSimpleConnection::kPieceSize);
    }
    static void give(void* buffer)
    {
        PieceBuffers& pool = shared();
        {
            std::lock_guard<YMutexInline> lock(pool.mutex_);
            if (pool.free_.size() < kKept) {
                pool.free_.push_back(buffer);
                return;
            }
        }
        YFree(buffer);
    }

private:
    // Enough for the pieces of a few read-aheads in flight to the main thread.
    static constexpr size_t kKept = 64;
    // Never destroyed: pieces may be let go of while the process exits.
    static PieceBuffers& shared()
    {
        static PieceBuffers* pool = new PieceBuffers;
        return *pool;
    }

    YMutexInline mutex_;
    std::vector<void*> free_;
};

// A body piece in a buffer of the pool, which it gives back when it goes.
class BodyPiece final : public YData {
public:
    // Empty when no buffer could be had.
    BodyPiece() : YData(PieceBuffers::take(), YHTTPSimpleConnection::kPieceSize, false, false) {}
    ~BodyPiece() override
    {
        if (bytes_) PieceBuffers::give(bytes_);
        bytes_ = nullptr;
    }
    uint8_t* buffer() { return bytes_; }
    // Keeps the first bytes only.
    void shorten(uint64_t length) { length_ = std::min(length_, length); }
};

// The ways a connection shows it died while idle: the server closed or reset it.
bool isDeadConnection(YResult result)
{
    return result == kYResultEOF || result == kYResultSocketResetByPeer || result == kYResultBrokenPipe ||
           result == kYResultSocketNotConnected;
}

} // namespace

// The system thread of exchanges: made for one, and then waiting for the next, one after another,
// so that a series of exchanges does not make a thread for each.
class YHTTPSimpleConnection::ExchangeThread : public YObject, public MCancellable {
    Y_IMPLEMENTS_INTERFACES()
public:
    // The running thread that has taken the exchange, or null when no thread could start. The
    // exchange runs once its caller lets go of its mutex; a waiting thread that took it is left
    // in *wake, for the caller to wake once it has.
    static YSmartPtr<YThread> launch(YHTTPSimpleConnection* exchange, YSmartPtr<ExchangeThread>* wake);
    void wake()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        condition_.broadcast();
    }

    void* cast(YClassName name) const override
    {
        if (name == MCancellable::kClassName)
            return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
        return YObject::cast(name);
    }
    // Shut-down: a waiting thread ends; a taken exchange is cancelled through its own entry.
    void cancel() override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        closed_ = true;
        condition_.broadcast();
    }

private:
    struct WaitingSlot {
        YMutexInline mutex;
        YSmartPtr<ExchangeThread> waiting;
    };
    // Never destroyed: a waiting thread may look at it while the process exits.
    static WaitingSlot& waitingSlot()
    {
        static WaitingSlot* slot = new WaitingSlot;
        return *slot;
    }

    YSmartPtr<YThread> startThread();
    YSmartPtr<YThread> take(YHTTPSimpleConnection* exchange);
    void body();
    void forgetWaiting();
    // After an exchange, before its end is told: waits for the next one, unless another thread
    // already waits or this one is cancelled (false: the thread ends).
    bool offerAgain();

    YMutexInline mutex_;
    YConditionInline condition_;
    YSmartPtr<YHTTPSimpleConnection> exchange_;
    YSmartPtr<YThread> thread_;
    // Takes no exchange any more: it has one, its wait ran out, or it was cancelled. Written
    // under the mutex; read without it only by the look before the wait.
    std::atomic<bool> closed_{false};
};

YSmartPtr<YThread> YHTTPSimpleConnection::ExchangeThread::launch(YHTTPSimpleConnection* exchange,
                                                                 YSmartPtr<ExchangeThread>* wake)
{
    YSmartPtr<ExchangeThread> waiting;
    {
        WaitingSlot& slot = waitingSlot();
        std::lock_guard<YMutexInline> lock(slot.mutex);
        waiting = std::move(slot.waiting);
    }
    if (waiting) {
        if (YSmartPtr<YThread> thread = waiting->take(exchange)) {
            *wake = waiting;
            return thread;
        }
    }
    YSmartPtr<ExchangeThread> fresh = YMake<ExchangeThread>();
    fresh->exchange_ = exchange;
    fresh->closed_ = true;
    return fresh->startThread();
}

// Shut-down cancels the thread, and with it a blocked exchange (run lets go again): registered
// before the exchange is handed over, so that no cancel can fall between.
YSmartPtr<YThread> YHTTPSimpleConnection::ExchangeThread::startThread()
{
    YSmartPtr<YThread> thread =
        YThread::threadWithTarget(YMakeSelector(this, &ExchangeThread::body), kYHTTPSimpleConnectionTag, true);
    thread->setStackSize(kExchangeStackSize);
    thread->addCancellable(this);
    std::lock_guard<YMutexInline> lock(mutex_);
    if (exchange_) thread->addCancellable(exchange_.get());
    thread_ = thread;
    if (thread->start() >= 0) return thread;
    thread->removeCancellable(this);
    if (exchange_) thread->removeCancellable(exchange_.get());
    thread_ = nullptr;
    return nullptr;
}

YSmartPtr<YThread> YHTTPSimpleConnection::ExchangeThread::take(YHTTPSimpleConnection* exchange)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (closed_ || !thread_ || thread_->isCancelled()) return nullptr;
    closed_ = true;
    thread_->addCancellable(exchange);
    exchange_ = exchange;
    return thread_;
}

void YHTTPSimpleConnection::ExchangeThread::body()
{
    for (;;) {
        YSmartPtr<YHTTPSimpleConnection> exchange;
        for (int spin = 0; spin < kWaitingSpins && !closed_.load(std::memory_order_acquire); ++spin)
            pauseProcessor();
        {
            std::lock_guard<YMutexInline> lock(mutex_);
            while (!closed_) {
                if (condition_.wait(&mutex_, kWaitingLifetime) == kYResultTimeout) closed_ = true;
            }
            exchange = std::move(exchange_);
        }
        // A thread that waited in vain ends: without exchanges the waiting threads die out.
        if (!exchange) {
            forgetWaiting();
            break;
        }
        bool offered = false;
        // Offered before the exchange's end is told, so that the exchange its owner starts
        // next finds this thread waiting.
        exchange->run([this, &offered] { offered = offerAgain(); });
        exchange = nullptr;
        if (!offered) break;
    }
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = std::move(thread_);
    }
    if (thread) thread->removeCancellable(this);
}

bool YHTTPSimpleConnection::ExchangeThread::offerAgain()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // A cancel after this sees the thread open and closes it again.
        if (!thread_ || thread_->isCancelled()) return false;
        closed_ = false;
    }
    WaitingSlot& slot = waitingSlot();
    std::lock_guard<YMutexInline> lock(slot.mutex);
    if (slot.waiting) {
        std::lock_guard<YMutexInline> own(mutex_);
        closed_ = true;
        return false;
    }
    slot.waiting = this;
    return true;
}

void YHTTPSimpleConnection::ExchangeThread::forgetWaiting()
{
    WaitingSlot& slot = waitingSlot();
    std::lock_guard<YMutexInline> lock(slot.mutex);
    if (slot.waiting.get() == this) slot.waiting = nullptr;
}

YHTTPSimpleConnection::YHTTPSimpleConnection(const YHTTPRequest* request, bool keepAlive)
    : request_(const_cast<YHTTPRequest*>(request)), keepAlive_(keepAlive)
{
}

YHTTPSimpleConnection::~YHTTPSimpleConnection() = default;

void* YHTTPSimpleConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

void YHTTPSimpleConnection::setUseProxy(bool useProxy)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    useProxy_ = useProxy;
}

void YHTTPSimpleConnection::setValidatesCertificate(bool validates)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    validatesCertificate_ = validates;
}

void YHTTPSimpleConnection::setCookieManager(YHTTPCookieManager* manager)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cookieManager_ = manager;
}

void YHTTPSimpleConnection::setTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    timeout_ = seconds;
}

bool YHTTPSimpleConnection::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cancelled_;
}

void YHTTPSimpleConnection::start()
{
    YSmartPtr<ExchangeThread> waiting;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (started_) return;
        started_ = true;
        // The exchange waits for this mutex before its first step.
        thread_ = ExchangeThread::launch(this, &waiting);
        if (!thread_) didFailWithError.call(this, YError::errorWithCode(kYResultFail));
    }
    // Woken once the mutex is free, so that it does not wake only to wait for it.
    if (waiting) waiting->wake();
}

void YHTTPSimpleConnection::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cancelled_ = true;
    if (entry_) {
        if (YSmartPtr<YInputStream> input = entry_->inputStream()) input->cancel();
        if (YSmartPtr<YOutputStream> output = entry_->outputStream()) output->cancel();
        // Beneath TLS the socket itself ends the blocked read.
        if (YSmartPtr<YSocket> socket = entry_->socket()) socket->close();
    }
    if (openingInput_) openingInput_->cancel();
    if (openingOutput_) openingOutput_->cancel();
    if (connector_) connector_->cancel();
}

YResult YHTTPSimpleConnection::runSynchronously()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (started_) return kYResultOK;
        started_ = true;
    }
    // run takes the mutex once, so that its blocking steps can release it for cancel.
    run();
    return kYResultOK;
}

void YHTTPSimpleConnection::run(const std::function<void()>& beforeReport)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const YResult result = performExchange();
    // A connection that did not go back to the pool closes with the exchange.
    entry_ = nullptr;
    connector_ = nullptr;
    openingInput_ = nullptr;
    openingOutput_ = nullptr;
    if (thread_) {
        thread_->removeCancellable(this);
        // Let go here, so that the owner releasing the exchange never waits for this thread to wind down.
        thread_ = nullptr;
    }
    if (beforeReport) {
        Unlocked unlocked(mutex_);
        beforeReport();
    }
    if (cancelled_) return;
    if (result < 0)
        didFailWithError.call(this, YError::errorWithCode(result));
    else
        didFinishLoading.call(this);
}

YResult YHTTPSimpleConnection::performExchange()
{
    YSmartPtr<YURL> url = request_ ? request_->URL() : nullptr;
    if (!url || !url->port() || !url->host()) {
        YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "Don't know which port to connect, failing");
        return kYResultFail;
    }
    key_ = YHostEndpoint::endpointWithHost(url->host(), url->port()->intValue());
    if (useProxy_) {
        if (YSmartPtr<YProxySettings> settings = YProxySettings::currentSettings())
            proxy_ = settings->proxyForScheme(url->scheme());
    }
    bool reused = false;
    if (keepAlive_) {
        entry_ = YHTTPConnectionManager::sharedManager()->takeEntry(key_, url->scheme(), proxy_);
        if (entry_) {
            entry_->setTimeout(timeout_);
            reused = true;
        }
    }
    YSmartPtr<YHTTPMessage> message;
    for (;;) {
        if (!entry_) {
            const YResult opened = openEntry();
            if (cancelled_) return kYResultCancelled;
            if (opened < 0) {
                YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "failed to create entry with error [%d].", opened);
                return opened;
            }
            reused = false;
        }
        const YResult sent = sendRequest();
        if (cancelled_) return kYResultCancelled;
        if (sent < 0) {
            if (!reused) {
                YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "failed sendRequest, not pipelining");
                return sent;
            }
            YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "%p sending request fail %d, pipelined", this, sent);
            entry_ = nullptr;
            continue;
        }
        message = YHTTPMessage::message();
        const YResult head = readHead(message, reused);
        if (cancelled_) return kYResultCancelled;
        if (head < 0) return head;
        if (head == 0) break;
        entry_ = nullptr;
    }
    return receive(message);
}

YResult YHTTPSimpleConnection::readHead(YHTTPMessage* message, bool reused)
{
    YSmartPtr<YInputStream> input = entry_->inputStream();
    const double timeout = timeout_;
    YResult result;
    bool replyBegan = false;
    {
        Unlocked unlocked(mutex_);
        // The first byte tells a dead idle connection from a slow or broken reply. A connection
        // the server closed is readable too: only a byte taken begins the reply.
        result = input->waitForBytes(timeout);
        if (result == kYResultSocketEmpty) result = kYResultTimeout;
        if (result == kYResultOK) result = message->readFromStream(input);
        replyBegan = message->hasBegun();
    }
    if (result >= 0 || cancelled_) return result;
    YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "%p reading response fail %d (%s), no pipeline", this, result,
         YResultMessage(result));
    return reused && !replyBegan && isDeadConnection(result) ? 1 : result;
}

YResult YHTTPSimpleConnection::receive(YHTTPMessage* message)
{
    YSmartPtr<YURL> url = request_->URL();
    if (!cancelled_) didOpenSocket.call(this, entry_->socket());
    YSmartPtr<YHTTPResponse> response = YHTTPResponse::responseWithMessage(message);
    YSmartPtr<YHTTPHeader> header = response->headers();
    if (cookieManager_) {
        YSmartPtr<YArray> cookies = YHTTPCookie::cookiesWithHeader(header, url->host());
        for (uint64_t i = 0; cookies && i < cookies->count(); ++i)
            cookieManager_->setCookie(cookies->objectAtIndexAs<YHTTPCookie>(i));
    }
    int64_t length = -1;
    if (YSmartPtr<YString> value = header->valueForKey(YStr("Content-Length"))) {
        int32_t parsed = 0;
        YResult result = value->getIntValue(&parsed);
        if (result == 0 && parsed < 0) result = kYResultHTTPBodyTooLong;
        if (result < 0) {
            YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "bad content length %s", value->UTF8String());
            return result;
        }
        length = parsed;
    }
    // 204 and 304 never carry a body, whatever their fields say.
    const int32_t status = response->statusCode();
    if (status == 204 || status == 304) length = 0;
    bool close = false;
    if (YSmartPtr<YString> connection = header->valueForKey(YStr("Connection")))
        close = connection->lowercaseString()->isEqualToString(YStr("close"));
    else
        close = isExactly(response->version(), "HTTP/1.0");

    YSmartPtr<YInputStream> body = entry_->inputStream();
    YSmartPtr<YHTTPChunkedInputStream> chunked;
    if (length != 0 && isExactly(header->valueForKey(YStr("Transfer-Encoding")), "chunked")) {
        chunked = YMake<YHTTPChunkedInputStream>();
        const YResult result = chunked->setSourceStream(body);
        if (result < 0) return result;
        body = chunked;
        length = -1;
    }
    YSmartPtr<YString> encoding = header->valueForKey(YStr("Content-Encoding"));
    const bool gzip = isExactly(encoding, "gzip");
    if (length != 0 && (gzip || isExactly(encoding, "deflate"))) {
        YSmartPtr<YGUnZipStream> inflater = YMake<YGUnZipStream>(gzip ? 2 : 1);
        inflater->setSourceStream(body);
        inflater->setCompressedLength(static_cast<int32_t>(length));
        body = inflater;
        length = -1;
    }
    // A body read ahead whole follows its response without a wait.
    YSourceStreamBuffer* readAhead = YCastPtr<YSourceStreamBuffer>(entry_->inputStream().get());
    followsAtOnce_ = length > 0 && body == entry_->inputStream() && readAhead &&
                     readAhead->heldLength() >= uint64_t(length);
    if (!cancelled_) didReceiveResponse.call(this, response);
    followsAtOnce_ = false;
    bool endedByClose = false;
    if (length != 0) {
        const YResult result = readBody(body, length, &endedByClose);
        if (result < 0) return result;
        // The inflater can end with the last chunk line still unread; it belongs to this body.
        if (chunked && !chunked->isAtEnd()) {
            const YResult rest = readBody(chunked, -1, &endedByClose);
            if (rest < 0) return rest;
        }
        if (chunked && !chunked->isAtEnd()) return kYResultEOF;
    }
    if (cancelled_) return kYResultCancelled;
    if (keepAlive_ && !close && !endedByClose) YHTTPConnectionManager::sharedManager()->returnEntry(entry_);
    entry_ = nullptr;
    connector_ = nullptr;
    return kYResultOK;
}

// Reads the body to its end (a negative length: until the stream ends) and hands it on.
YResult YHTTPSimpleConnection::readBody(YInputStream* body, int64_t length, bool* endedByClose)
{
    int64_t left = length;
    while (!cancelled_ && (length < 0 || left > 0)) {
        const uint64_t size = length < 0 ? kPieceSize : std::min<uint64_t>(kPieceSize, uint64_t(left));
        YSmartPtr<BodyPiece> piece = YMake<BodyPiece>();
        if (piece->length() < size) return kYResultFail;
        uint64_t count = 0;
        YResult result;
        YResult waited = kYResultOK;
        const double timeout = timeout_;
        {
            Unlocked unlocked(mutex_);
            result = body->read(piece->buffer(), size, &count);
            if (result == kYResultSocketEmpty) waited = body->waitForBytes(timeout);
        }
        if (result == kYResultSocketEmpty) {
            if (waited < 0 && waited != kYResultEOF) {
                YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "pollFail or cancel %d", cancelled_ ? 1 : 0);
                return waited == kYResultSocketEmpty ? kYResultTimeout : waited;
            }
            if (waited == kYResultEOF) YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "eof finish poll");
            continue;
        }
        if (result < 0 && result != kYResultEOF) {
            YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "read fail poll");
            return result;
        }
        if (count > 0) {
            piece->shorten(count);
            // The last piece of a body of known length: the end follows without a wait.
            followsAtOnce_ = length >= 0 && left == int64_t(count);
            if (!cancelled_) didReceiveData.call(this, piece);
            followsAtOnce_ = false;
            left -= int64_t(count);
        }
        if (result == kYResultEOF) {
            // With a known length an earlier end is a cut body, not a whole one.
            if (length >= 0 && left > 0) return kYResultEOF;
            if (YHTTPChunkedInputStream* chunked = YCastPtr<YHTTPChunkedInputStream>(body);
                chunked && !chunked->isAtEnd())
                return kYResultEOF;
            if (length < 0 && body == entry_->inputStream().get()) *endedByClose = true;
            break;
        }
    }
    return cancelled_ ? kYResultCancelled : kYResultOK;
}

YResult YHTTPSimpleConnection::sendRequest()
{
    YSmartPtr<YURL> url = request_->URL();
    YSmartPtr<YHTTPRequest> copy = YMake<YHTTPRequest>(url, request_->method(), request_->version(),
                                                       request_->header(), request_->body(), request_->parts());
    YSmartPtr<YHTTPHeader> header = copy->header();
    YSmartPtr<YString> host = url->host();
    header->setValueForKey("Host", YString::stringWithFormat("%s:%d", host->UTF8String(), url->port()->intValue()));
    header->setValueForKey("Accept-Encoding", YStr("gzip"));
    header->setValueForKey("Connection", YStr(keepAlive_ ? "Keep-Alive" : "Close"));
    if (cookieManager_) {
        YSmartPtr<YString> path = url->path();
        if (!path || path->length() == 0) path = YStr("/");
        YSmartPtr<YHTTPCookie> cookie = cookieManager_->cookieForHostAndPath(host, path);
        if (cookie && (!cookie->isSecure() || isExactly(url->scheme(), "https")))
            header->setValueForKey("Cookie", cookie->cookieHeaderText());
    }
    YSmartPtr<YData> bytes = copy->httpMessage(entry_->isViaHTTPProxy());
    if (!bytes) return kYResultInvalidArguments;
    YSmartPtr<YOutputStream> output = entry_->outputStream();
    Unlocked unlocked(mutex_);
    return output->write(bytes->bytes(), bytes->length());
}

YResult YHTTPSimpleConnection::openEntry()
{
    YSmartPtr<YURL> url = request_->URL();
    YSmartPtr<YProxyInfo> proxy = proxy_;
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    connector_ = connector;
    connector->setProxySettings(proxy);
    YResult result;
    {
        const double timeout = timeout_;
        Unlocked unlocked(mutex_);
        result = connector->connect(key_, nullptr, timeout);
    }
    if (result < 0) return result;
    if (cancelled_) return kYResultCancelled;
    YSmartPtr<YInputStream> input = connector->inputStream();
    YSmartPtr<YOutputStream> output = connector->outputStream();
    if (!input || !output) return kYResultFail;
    input->setTimeout(timeout_);
    output->setTimeout(timeout_);
    openingInput_ = input;
    openingOutput_ = output;
    if (isExactly(url->scheme(), "https")) {
        YSmartPtr<YSSLStream> tls = YSSLStream::create();
        if (!tls) {
            YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "no YSSLStream found");
            return kYResultFail;
        }
        result = tls->openClient(input, output, url->host(), validatesCertificate_ ? 0 : kYSSLFlagNoVerify);
        if (result >= 0) {
            Unlocked unlocked(mutex_);
            result = tls->handshake();
        }
        if (result < 0 || cancelled_) {
            YLog(kYHTTPSimpleConnectionTag, this, kYLogLevelDebug, "%p ssl fail", this);
            return cancelled_ ? kYResultCancelled : result;
        }
        input = tls->inputStream();
        output = tls->outputStream();
        input->setTimeout(timeout_);
        output->setTimeout(timeout_);
    }
    const bool viaHTTPProxy = proxy && isExactly(proxy->type(), "http");
    YSmartPtr<YSourceStreamBuffer> buffered = YMake<YSourceStreamBuffer>(input, kReadAheadCapacity);
    entry_ = YMake<YHTTPConnectionEntry>(key_, buffered, output, viaHTTPProxy);
    entry_->setSocket(connector->socket());
    entry_->setRoute(url->scheme(), proxy);
    entry_->setTimeout(timeout_);
    openingInput_ = nullptr;
    openingOutput_ = nullptr;
    return kYResultOK;
}
