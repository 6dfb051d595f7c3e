/*
 * Runs one browser sign-in on the main run loop, from the drawn secrets to the posted reply.
 * open() draws verifier and state and starts the listener; each accepted connection becomes a
 * Request that gathers its head and hands it to requestDidComplete(), which lets judgeReturn()
 * decide. A refused return leaves listener and timer running, a good one closes both and goes on
 * to redeem(). close() leaves verifier and port in place, because the exchange after it still
 * needs them. Requests point back at their owner without holding it, so close() detaches them
 * first.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudSignIn.h"

#include "ZoduDideruz/Digest/YBase64.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <arpa/inet.h>

const YClassName HVCloudSignIn::kClassName = "HVCloudSignIn";

namespace {

const char* const kHVCloudSignInTag = "CloudSignIn";
const char* const kHVCloudSignInPath = "/gsauth";

// Returns an empty text when more than 64 bytes are asked for or the random source fails; open()
// takes empty as failure.
std::string HVCloudSignInRandomText(size_t bytes)
{
    uint8_t buffer[64];
    if (bytes > sizeof buffer || YRandom::fillRandomBytes(buffer, bytes) != kYResultOK) return std::string();
    return HVCloudSignIn::base64URL(buffer, bytes);
}

// Equal texts of equal length without an early way out, so the time of a refusal tells nothing.
bool HVCloudSignInSameText(const std::string& a, const std::string& b)
{
    // Two empty texts count as different, so a return without a state cannot match a sign-in that
    // has none.
    if (a.size() != b.size() || a.empty()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// A missing query value arrives as null and leaves as an empty text, which judgeReturn() refuses
// for state and code alike.
std::string HVCloudSignInUTF8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : std::string();
}

// The text goes into the HTML unescaped, so callers pass fixed wording and nothing taken from the
// request.
std::string HVCloudSignInPage(int32_t status, const char* text)
{
    static const struct {
        int32_t status;
        const char* reason;
    } reasons[] = {{200, "OK"}, {400, "Bad Request"}, {404, "Not Found"}, {405, "Method Not Allowed"},
                   {408, "Request Timeout"}, {431, "Request Header Fields Too Large"}};
    const char* reason = "Error";
    for (const auto& r : reasons)
        if (r.status == status) reason = r.reason;
    const std::string body = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Halvane</title>"
                                         "</head><body><p>") + text + "</p></body></html>\n";
    std::string page = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    page += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n";
    // HTTP requires a 405 answer to name the methods that are allowed.
    if (status == 405) page += "Allow: GET\r\n";
    page += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return page;
}

} // namespace

// Starts its timer and its read source on construction, and lives as long as the owner's list or a
// local reference holds it. Once finish() has cleared the socket, further calls to answer() and
// finish() change nothing.
class HVCloudSignIn::Request : public YObject {
public:
    Request(HVCloudSignIn* owner, YSocket* socket) : m_owner(owner), m_socket(socket)
    {
        m_timer = YTimer::scheduledTimer(YMakeSelectorMethod(this, &Request::timedOut).get(), false, nullptr,
                                         HVCloudSignIn::kRequestTimeout);
        YRunLoop::mainRunLoop()->addSource(m_socket, YMakeSelectorMethod(this, &Request::readable).get(),
                                           kYRunLoopEventRead, "cloud sign-in request");
    }
    ~Request() override { finish(); }
    // Answers with the page (when given) and lets the connection go.
    void answer(const std::string& page)
    {
        if (!m_socket) return;
        size_t sent = 0;
        while (sent < page.size()) {
            uint64_t count = 0;
            YResult written = m_socket->write(page.data() + sent, page.size() - sent, &count, nullptr);
            // A full send buffer is waited for up to one second at a time; when that wait fails,
            // the next line ends the sending.
            if (written == kYResultSocketInProgress && m_socket->pollWriteWithTimeout(1.0) == kYResultOK) continue;
            if (written != kYResultOK) break;
            sent += count;
        }
        // What the client sent beyond what was read is taken and dropped, so that closing with
        // unread bytes does not reset the connection before the answer is read.
        char discard[4096];
        // At most 16 reads of 4096 bytes, 64 KiB in all, so a client that keeps sending cannot
        // hold up the main thread.
        for (int i = 0; i < 16; ++i) {
            uint64_t count = 0;
            if (m_socket->read(discard, sizeof discard, &count, nullptr) != kYResultOK || count == 0) break;
        }
        finish();
    }
    void finish()
    {
        if (m_timer) m_timer->invalidate();
        m_timer = nullptr;
        if (!m_socket) return;
        // The source leaves the run loop while the socket is still open, so the loop does not
        // watch a closed descriptor.
        YRunLoop::mainRunLoop()->removeSource(m_socket, kYRunLoopEventRead);
        m_socket->close();
        m_socket = nullptr;
    }
    // After this the request no longer calls its owner; needed before the owner goes away, since
    // the pointer is a plain one.
    void detach() { m_owner = nullptr; }

private:
    void readable(YObject*, int32_t)
    {
        // end() and requestDidComplete() take the request out of the owner's list, which may be
        // its last other reference.
        YSmartPtr<Request> keep = this;
        char buffer[2048];
        while (m_socket) {
            uint64_t count = 0;
            YResult result = m_socket->read(buffer, sizeof buffer, &count, nullptr);
            // Nothing more to read for now: what has come stays in m_head and the next read event
            // goes on from there.
            if (result == kYResultSocketEmpty) return;
            if (result != kYResultOK || count == 0) {
                YLog(kHVCloudSignInTag, m_owner, kYLogLevelDebug, "browser connection ended before its request.");
                return end();
            }
            m_head.append(buffer, count);
            // Searches all that was gathered, so an end mark split between two reads is found too.
            const size_t headEnd = m_head.find("\r\n\r\n");
            // The four bytes of the end mark count towards the limit: with 8192 allowed, the mark
            // may start at 8188 at the latest.
            if (headEnd != std::string::npos && headEnd + 4 <= HVCloudSignIn::kMaxRequestHead) {
                m_head.resize(headEnd);
                if (m_owner) return m_owner->requestDidComplete(this, m_head);
                return end();
            }
            // Also reached when the end mark was found beyond the limit, since the head is then
            // longer than the limit as well.
            if (m_head.size() > HVCloudSignIn::kMaxRequestHead) {
                YLog(kHVCloudSignInTag, m_owner, kYLogLevelWarn, "sign-in return refused: request head too large.");
                answer(HVCloudSignInPage(431, "The request was too large."));
                return end();
            }
        }
    }
    void timedOut(YTimer*)
    {
        YSmartPtr<Request> keep = this;
        YLog(kHVCloudSignInTag, m_owner, kYLogLevelWarn, "sign-in return refused: the request did not arrive in time.");
        answer(HVCloudSignInPage(408, "The request did not arrive in time."));
        end();
    }
    void end()
    {
        // After answer() the socket is already gone and this does nothing; for a connection that
        // broke off it does the closing.
        finish();
        if (m_owner) m_owner->forget(this);
    }

    HVCloudSignIn* m_owner;
    YSmartPtr<YSocket> m_socket;
    YSmartPtr<YTimer> m_timer;
    std::string m_head;
};

HVCloudSignIn::HVCloudSignIn(HVGSConnection* session) : m_session(session) {}

HVCloudSignIn::~HVCloudSignIn()
{
    // Requests that something else still holds must not keep a pointer to this object.
    close();
}

void* HVCloudSignIn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

std::string HVCloudSignIn::base64URL(const uint8_t* bytes, size_t length)
{
    YSmartPtr<YMutableString> encoded = YBase64::encode(YData::dataWithBytes(bytes, length));
    std::string text = HVCloudSignInUTF8(encoded);
    // Plain Base64 uses "+" and "/", which have meanings of their own in a query; with the padding
    // gone, 32 bytes give 43 characters instead of 44.
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

std::string HVCloudSignIn::challengeOfVerifier(const std::string& verifier)
{
    YSmartPtr<YMutableData> digest = YSHA::sha256OfData(YData::dataWithBytes(verifier.data(), verifier.size()));
    return digest ? base64URL(static_cast<const uint8_t*>(digest->bytes()), digest->length()) : std::string();
}

YResult HVCloudSignIn::open()
{
    // Opening again ends an earlier wait, with its connections, before new secrets replace the old
    // ones.
    close();
    // 32 random bytes make a verifier of 43 characters, the least RFC 7636 allows.
    m_verifier = HVCloudSignInRandomText(32);
    // 24 bytes encode to exactly 32 characters, without padding.
    m_state = HVCloudSignInRandomText(24);
    if (m_verifier.empty() || m_state.empty()) {
        YLog(kHVCloudSignInTag, this, kYLogLevelWarn, "no random bytes for the sign-in.");
        return kYResultFail;
    }
    // Port 0 lets the system pick a free port, and the loopback address keeps the listener out of
    // reach of other machines.
    m_listener = YSocketPosix::serverSocketForEndpoint(YSocketEndpoint::endpointWithIPv4(htonl(INADDR_LOOPBACK), 0));
    if (!m_listener || m_listener->listen(4) != kYResultOK) {
        YLog(kHVCloudSignInTag, this, kYLogLevelWarn, "cannot listen for the sign-in's return.");
        m_listener = nullptr;
        return kYResultFail;
    }
    // The chosen port is known only once the socket is bound, so it is read back here;
    // redirectURI() is built from it.
    m_port = m_listener->localEndpoint() ? m_listener->localEndpoint()->port() : 0;
    armAccept();
    m_timer = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVCloudSignIn::timedOut).get(), false, nullptr,
                                     kSignInTimeout);
    YLog(kHVCloudSignInTag, this, kYLogLevelDebug, "waiting for the sign-in's return on port %d.", m_port);
    return kYResultOK;
}

void HVCloudSignIn::close()
{
    if (m_timer) m_timer->invalidate();
    m_timer = nullptr;
    if (m_listener) {
        m_listener->cancelAcceptAsync();
        m_listener->close();
        m_listener = nullptr;
    }
    // The list is swapped for a new one first and the old one held here, so the loop runs over a
    // list that no longer changes.
    YSmartPtr<YMutableArray> requests = m_requests;
    m_requests = YMutableArray::array();
    for (uint64_t i = 0; i < requests->count(); ++i) {
        Request* request = static_cast<Request*>(requests->objectAtIndex(i));
        // Detached before it is finished, so the request cannot come back to an owner that is
        // closing.
        request->detach();
        request->finish();
    }
}

YSmartPtr<YString> HVCloudSignIn::redirectURI() const
{
    // The sign-in address and the code exchange must name the same text. It depends on m_port
    // alone, which close() does not reset.
    return YString::stringWithFormat("http://127.0.0.1:%d%s", m_port, kHVCloudSignInPath);
}

YSmartPtr<YDictionary> HVCloudSignIn::addressParameters() const
{
    YSmartPtr<YMutableDictionary> parameters = YMutableDictionary::dictionary();
    parameters->setObjectForKey(redirectURI(), YStr("redirect_uri").get());
    parameters->setObjectForKey(YStr("code"), YStr("response_type").get());
    // The address carries the hash; the verifier itself goes out only with the exchange in
    // redeem().
    parameters->setObjectForKey(YStr(challengeOfVerifier(m_verifier).c_str()), YStr("code_challenge").get());
    parameters->setObjectForKey(YStr("S256"), YStr("code_challenge_method").get());
    parameters->setObjectForKey(YStr(m_state.c_str()), YStr("state").get());
    return parameters;
}

void HVCloudSignIn::armAccept()
{
    // Asks for one connection; accepted() asks again after each, whether it succeeded or failed.
    if (m_listener)
        m_listener->acceptAsync(YRunLoop::mainRunLoop(), YMakeSelectorMethod(this, &HVCloudSignIn::accepted).get(),
                                "cloud sign-in accept");
}

void HVCloudSignIn::accepted(YServerSocket*, YResult result, YSocket* socket)
{
    // A callback that arrives after close() must neither add a request nor ask for another
    // connection.
    if (!m_listener) return;
    if (result == kYResultOK && socket) m_requests->addObject(YMake<Request>(this, socket).get());
    armAccept();
}

void HVCloudSignIn::timedOut(YTimer*)
{
    YLog(kHVCloudSignInTag, this, kYLogLevelWarn, "the sign-in timed out.");
    // The timer has fired already, so close() finds none to invalidate. No notification goes out
    // for a time-out.
    m_timer = nullptr;
    close();
}

void HVCloudSignIn::forget(Request* request)
{
    // This may drop the last reference, so callers hold the request while they still use it.
    m_requests->removeObject(request);
}

int32_t HVCloudSignIn::judgeReturn(const std::string& head, const std::string& expectedState, std::string* outCode,
                                   const char** outText)
{
    const std::string line = head.substr(0, head.find("\r\n"));
    const size_t firstBlank = line.find(' ');
    const size_t lastBlank = line.rfind(' ');
    // For "GET /gsauth?x HTTP/1.1" the blanks are at 3 and 13, so the target is the 9 characters
    // from 4. A line with a single blank is refused, and any minor version of HTTP/1 passes.
    if (firstBlank == std::string::npos || lastBlank == firstBlank || line.compare(lastBlank + 1, 7, "HTTP/1.") != 0) {
        *outText = "The request could not be read.";
        return 400;
    }
    const std::string target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    const size_t question = target.find('?');
    // The path must match whole: "/gsauthx" gets 404. It is checked before the method, so a POST
    // to another path gets 404 and not 405.
    if (target.substr(0, question) != kHVCloudSignInPath) {
        *outText = "There is nothing here.";
        return 404;
    }
    if (line.compare(0, firstBlank, "GET") != 0) {
        *outText = "Only GET is answered here.";
        return 405;
    }
    const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);
    YSmartPtr<YMutableDictionary> pairs = YURL::dictionaryFromQueryString(YStr(query.c_str()));
    const std::string state = HVCloudSignInUTF8(pairs->stringForKey(YStr("state")));
    const std::string code = HVCloudSignInUTF8(pairs->stringForKey(YStr("code")));
    // The state is judged before the code, so a foreign return learns nothing about whether its
    // code was usable.
    if (!HVCloudSignInSameText(state, expectedState)) {
        *outText = "This sign-in does not belong to the sign-in Halvane is waiting for.";
        return 400;
    }
    // The state fits but no code came, as when the service sends the browser back with an error;
    // the wait goes on and the user can try again.
    if (code.empty()) {
        *outText = "The sign-in did not finish. Please try again from Halvane.";
        return 400;
    }
    *outCode = code;
    *outText = "You are signed in. You can close this page and return to Halvane.";
    return 200;
}

void HVCloudSignIn::requestDidComplete(Request* request, const std::string& head)
{
    // Both references last to the end of the method, whatever is dropped while answering, closing
    // and posting.
    YSmartPtr<HVCloudSignIn> keep = this;
    YSmartPtr<Request> done = request;
    std::string code;
    const char* text = "";
    const int32_t status = judgeReturn(head, m_state, &code, &text);
    // Must come before close(), which would end this connection without an answer.
    done->answer(HVCloudSignInPage(status, text));
    forget(request);
    if (status != 200) {
        YLog(kHVCloudSignInTag, this, kYLogLevelWarn, "sign-in return refused with status %d.", status);
        return;
    }
    YLog(kHVCloudSignInTag, this, kYLogLevelDebug, "sign-in returned, exchanging its code.");
    // With the listener gone before the exchange starts, a second return with the same code cannot
    // be redeemed again.
    close();
    redeem(code);
}

void HVCloudSignIn::redeem(const std::string& code)
{
    // Captures nothing of this object, so the reply can still be posted after the sign-in is gone.
    // A null reply becomes an empty dictionary, so observers find a dictionary as the sender
    // either way.
    auto post = [](YDictionary* reply) {
        YSmartPtr<YDictionary> sent = reply ? YSmartPtr<YDictionary>(reply) : YSmartPtr<YDictionary>(YDictionary::dictionary());
        YNotificationCenter::defaultCenter()->postNotificationName(YStr(kHVGSAuthTokensNotification), sent, nullptr);
    };
    YResult started = m_session ? m_session->exchangeAuthorizationCode(YStr(code.c_str()), YStr(m_verifier.c_str()),
                                                                         redirectURI(), [post](YResult, YDictionary* reply) {
                                                                             post(reply);
                                                                         })
                                : kYResultFail;
    // Without a session, or when the exchange refuses to start, the empty reply is posted at once
    // from here.
    if (started != kYResultOK) post(nullptr);
}
