/*
 * Runs one SSH connection through libssh2 on a connected socket. sessionWithSocket makes the
 * library session, and the constructor sets the algorithm preferences and the receive callback
 * before a handshake can start. The handshake comes first, then the host key queries and a login,
 * and channels are opened after that. The library session carries a pointer back to its object,
 * through which the static callbacks find the state they share with the methods: the kept bytes
 * and the responder. Library codes become results in resultFromSSHCode; a call that answers "would
 * block" is to be repeated.
 */
#include "ZoduDideruz/SSH/YSSHSession.h"

#include "ZoduDideruz/SSH/YSSHAlgorithms.h"
#include "ZoduDideruz/SSH/YSSHChannel.h"
#include "ZoduDideruz/SSH/YSSHHelper.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <libssh2.h>
#include <openssl/evp.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

const YClassName YSSHSession::kClassName = "YSSHSession";

namespace {

const char* const kYSSHSessionTag = "YSSHSession";
// libssh2_hostkey_hash returns a bare pointer without a length, so the digest sizes, 20 bytes for
// SHA-1 and 32 for SHA-256, are fixed here.
constexpr size_t kHostKeyHashLength = 20;
constexpr size_t kHostKeySHA256Length = 32;

// The text's UTF-8 bytes, or "" for a null text.
YSmartPtr<YString> stringFromBytes(const char* bytes, int length)
{
    // A null pointer and a length of zero or less both give a null string; the responder gets that
    // null for a missing name or instruction.
    if (!bytes || length <= 0) return nullptr;
    return YString::stringWithBytes(bytes, static_cast<uint64_t>(length), kYStringEncodingUTF8);
}

// The names of the list (in its order) that the library implements for the method.
std::string supportedOf(LIBSSH2_SESSION* session, int method, const char* names)
{
    const char** algorithms = nullptr;
    const int count = libssh2_session_supported_algs(session, method, &algorithms);
    std::string kept;
    const std::string list = names;
    // With the names "a,b,c" and a library that has c and a, the result is "a,c". For the last
    // name find gives npos, min turns that into the list's size, and start then steps past the
    // end.
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        for (int i = 0; i < count; ++i)
            if (algorithms[i] && name == algorithms[i]) kept += (kept.empty() ? "" : ",") + name;
        start = end + 1;
    }
    if (algorithms) libssh2_free(session, static_cast<void*>(algorithms));
    return kept;
}

} // namespace

YSSHSession::YSSHSession(YSocket* socket, YSSHHelper* helper) : socket_(socket), helper_(helper)
{
    // The null allocators make the library use malloc and free, on which fillResponses depends.
    // The last argument is the pointer that receive and respond get back. On failure session_
    // stays null and sessionWithSocket answers null.
    session_ = libssh2_session_init_ex(nullptr, nullptr, nullptr, this);
    if (session_) preferSafeAlgorithms();
}

void YSSHSession::preferSafeAlgorithms()
{
    // The CS methods are client to server, the SC methods the reverse; both directions get the
    // same cipher and MAC lists. The key exchange reads these preferences, so they must be set
    // before the handshake.
    const std::pair<int, const char*> preferences[] = {
        {LIBSSH2_METHOD_KEX, YSSHAlgorithms::keyExchange()}, {LIBSSH2_METHOD_HOSTKEY, YSSHAlgorithms::hostKey()},
        {LIBSSH2_METHOD_CRYPT_CS, YSSHAlgorithms::cipher()}, {LIBSSH2_METHOD_CRYPT_SC, YSSHAlgorithms::cipher()},
        {LIBSSH2_METHOD_MAC_CS, YSSHAlgorithms::mac()},      {LIBSSH2_METHOD_MAC_SC, YSSHAlgorithms::mac()},
    };
    // Only names the library implements: it would strip the others itself, but its stripping
    // copies between overlapping bytes.
    for (const auto& [method, names] : preferences) {
        const std::string supported = supportedOf(session_, method, names);
        if (supported.empty() || libssh2_session_method_pref(session_, method, supported.c_str()) != 0)
            YLog(kYSSHSessionTag, this, kYLogLevelWarn, "SSH algorithm preference %d not set", method);
    }
    // The callback goes in as an untyped pointer, so the compiler cannot catch a signature that
    // differs from the one libssh2 calls. Keep the parameters of receive as the library defines
    // them.
    libssh2_session_callback_set(session_, LIBSSH2_CALLBACK_RECV, reinterpret_cast<void*>(&YSSHSession::receive));
}

// The library's own receive, keeping what arrives until the handshake ends.
ssize_t YSSHSession::receive(int socket, void* buffer, size_t length, int flags, void** abstract)
{
    const ssize_t got = ::recv(socket, buffer, length, flags);
    // The library expects a negative errno here, not -1, and takes -EAGAIN as "would block".
    if (got < 0) return errno == ENOENT ? -EAGAIN : -errno;
    YSSHSession* session = abstract ? static_cast<YSSHSession*>(*abstract) : nullptr;
    if (session && session->keepingOffer_) {
        // Each insertion takes at most the room left, so the stored size never passes the limit
        // and this subtraction cannot wrap. With 10 bytes of room and 50 received, 10 are kept
        // while the library still gets all 50.
        const size_t room = YSSHServerOffer::kMaximumLength - session->offerBytes_.size();
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        session->offerBytes_.insert(session->offerBytes_.end(), bytes, bytes + std::min(room, size_t(got)));
    }
    return got;
}

YSSHSession::~YSSHSession()
{
    if (!session_) return;
    // A non-blocking session may wait for the peer (a channel still opening, a close not yet
    // answered). Give it a moment, then cut the connection: the library frees what is left once
    // it sees the socket gone.
    uint64_t deadline = YMonotonicMicroseconds() + 1000000;
    bool cut = false;
    // The free is retried for one second before the cut. afterCut counts only from then on and
    // allows at most a hundred further tries, which keeps the destructor from looping without end.
    for (int afterCut = 0; libssh2_session_free(session_) == LIBSSH2_ERROR_EAGAIN && afterCut < 100;) {
        if (!cut && YMonotonicMicroseconds() >= deadline) {
            // shutdown ends both directions but leaves the descriptor open, and the rounds that
            // follow still poll it.
            shutdown(socket_->descriptor(), SHUT_RDWR);
            cut = true;
        }
        if (cut) ++afterCut;
        socket_->pollReadWithTimeout(0.01);
    }
}

void* YSSHSession::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSSHSession> YSSHSession::sessionWithSocket(YSocket* socket)
{
    if (!socket) return nullptr;
    YSmartPtr<YSSHHelper> helper = YSSHHelper::create();
    if (!helper) helper = YMake<YSSHHelper>();
    YSmartPtr<YSSHSession> session = YSmartPtr<YSSHSession>(new YSSHSession(socket, helper.get()));
    if (!session->session_) return nullptr;
    return session;
}

// Success and "would block" are answered before the log line, because a caller that polls a
// non-blocking session would otherwise log at every try. A refused password, for example, arrives
// as LIBSSH2_ERROR_AUTHENTICATION_FAILED and leaves as -2108.
YResult YSSHSession::resultFromSSHCode(int code)
{
    if (code == 0) return kYResultOK;
    if (code == LIBSSH2_ERROR_EAGAIN) return kYResultSocketInProgress;
    YLog(kYSSHSessionTag, nullptr, kYLogLevelInfo, "ssh err %d", code);
    switch (code) {
    case LIBSSH2_ERROR_SOCKET_NONE:
    case LIBSSH2_ERROR_BANNER_SEND:
    case LIBSSH2_ERROR_PROTO:
        return -2105;
    case LIBSSH2_ERROR_KEX_FAILURE:
        return kYResultSSHKeyExchangeFailed;
    case LIBSSH2_ERROR_SOCKET_SEND:
        return kYResultFail;
    case LIBSSH2_ERROR_TIMEOUT:
        return kYResultTimeout;
    case LIBSSH2_ERROR_SOCKET_DISCONNECT:
    case LIBSSH2_ERROR_CHANNEL_CLOSED:
        return kYResultEOF;
    case LIBSSH2_ERROR_PASSWORD_EXPIRED:
        return -2109;
    case LIBSSH2_ERROR_FILE:
        return -2111;
    case LIBSSH2_ERROR_AUTHENTICATION_FAILED:
    // A key that cannot be opened (no or a wrong passphrase) fails the login like a refused one.
    case LIBSSH2_ERROR_KEYFILE_AUTH_FAILED:
        return -2108;
    case LIBSSH2_ERROR_PUBLICKEY_UNVERIFIED:
        return -2107;
    case LIBSSH2_ERROR_CHANNEL_FAILURE:
        return -2112;
    case LIBSSH2_ERROR_CHANNEL_REQUEST_DENIED:
        return -2113;
    default:
        YLog(kYSSHSessionTag, nullptr, kYLogLevelDebug, "EPIC SSH FAIL %d", code);
        return -2105;
    }
}

YResult YSSHSession::handshake()
{
    const YResult result = resultFromSSHCode(libssh2_session_handshake(session_, socket_->descriptor()));
    // The bytes kept so far must survive this early return, since in a non-blocking session the
    // server's offer may arrive over several calls.
    if (result == kYResultSocketInProgress) return result;
    if (result == kYResultSSHKeyExchangeFailed) {
        // The offer has to be parsed before the bytes are dropped below. If it does not parse, or
        // YSSHAlgorithms has no refusal to name, algorithmRefusal_ stays null and the result code
        // alone tells of the failure.
        const std::optional<YSSHServerOffer> offer = YSSHServerOffer::parse(offerBytes_.data(), offerBytes_.size());
        const std::string refusal = offer ? YSSHAlgorithms::refusal(*offer) : std::string();
        if (!refusal.empty()) {
            YLog(kYSSHSessionTag, this, kYLogLevelWarn, "%s", refusal.c_str());
            algorithmRefusal_ = YString::stringWithUTF8String(refusal.c_str());
        }
    }
    keepingOffer_ = false;
    // The swap gives the memory back, where clear would keep the capacity. With keepingOffer_ off,
    // receive stores nothing more for the rest of the connection.
    std::vector<uint8_t>().swap(offerBytes_);
    return result;
}

YSmartPtr<YString> YSSHSession::algorithmRefusal() const
{
    return algorithmRefusal_;
}

YSmartPtr<YData> YSSHSession::hostKeyHash() const
{
    const char* hash = libssh2_hostkey_hash(session_, LIBSSH2_HOSTKEY_HASH_SHA1);
    if (!hash) return nullptr;
    return YData::dataWithBytes(hash, kHostKeyHashLength);
}

YSmartPtr<YString> YSSHSession::hostKeyFingerprint() const
{
    const char* hash = libssh2_hostkey_hash(session_, LIBSSH2_HOSTKEY_HASH_SHA1);
    if (!hash) return nullptr;
    std::string text;
    char pair[4];
    for (size_t i = 0; i < kHostKeyHashLength; ++i) {
        if (i) text += ':';
        // Without the cast a byte such as 0xAB could be a negative char and be formatted as
        // ffffffab. Twenty pairs and 19 colons make a text of 59 characters.
        snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(hash[i]));
        text += pair;
    }
    return YString::stringWithUTF8String(text.c_str());
}

YSmartPtr<YString> YSSHSession::hostKeySHA256Fingerprint() const
{
    const char* hash = libssh2_hostkey_hash(session_, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (!hash) return nullptr;
    // Base64 turns each started group of 3 bytes into 4 characters: 32 bytes are 11 groups, so 44
    // characters, and one more for the zero that EVP_EncodeBlock appends. The last group holds
    // only 2 bytes and ends in one '=', which leaves 43 characters after the trimming.
    unsigned char encoded[4 * ((kHostKeySHA256Length + 2) / 3) + 1];
    int length = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(hash), kHostKeySHA256Length);
    while (length > 0 && encoded[length - 1] == '=') --length;
    const std::string text = "SHA256:" + std::string(reinterpret_cast<const char*>(encoded), size_t(length));
    return YString::stringWithUTF8String(text.c_str());
}

YSmartPtr<YString> YSSHSession::hostKeyTypeName() const
{
    size_t length = 0;
    int type = LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    if (!libssh2_session_hostkey(session_, &length, &type)) return nullptr;
    switch (type) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return YStr("RSA");
    case LIBSSH2_HOSTKEY_TYPE_DSS: return YStr("DSA");
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return YStr("ECDSA");
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return YStr("ED25519");
    default: return YStr("unknown");
    }
}

YSmartPtr<YArray> YSSHSession::authenticationMethods(const YString* user)
{
    const char* name = YUTF8OrEmpty(user);
    // The library learns the methods by trying a login without credentials, so a server that needs
    // none logs the user in right here. The returned text belongs to the session and must not be
    // freed.
    char* list = libssh2_userauth_list(session_, name, static_cast<unsigned int>(strlen(name)));
    if (!list) return nullptr;
    YSmartPtr<YMutableArray> methods = YMutableArray::array();
    const char* start = list;
    for (;;) {
        const char* comma = strchr(start, ',');
        size_t length = comma ? static_cast<size_t>(comma - start) : strlen(start);
        YSmartPtr<YString> method = YString::stringWithBytes(start, length, kYStringEncodingUTF8);
        if (method) methods->addObject(method.get());
        if (!comma) break;
        start = comma + 1;
    }
    return methods;
}

YResult YSSHSession::authenticateWithPassword(const YString* user, const YString* password)
{
    const char* name = YUTF8OrEmpty(user);
    const char* secret = YUTF8OrEmpty(password);
    // The null at the end is the password change callback. Without one, an expired password is
    // reported as an error and comes out as -2109.
    return resultFromSSHCode(
        libssh2_userauth_password_ex(session_, name, static_cast<unsigned int>(strlen(name)), secret,
                                     static_cast<unsigned int>(strlen(secret)), nullptr));
}

YResult YSSHSession::authenticateWithPublicKey(const YString* user, const YData* publicKey,
                                               const YData* privateKey, const YString* passphrase)
{
    if (!privateKey) return kYResultInvalidArguments;
    const char* name = YUTF8OrEmpty(user);
    // The library reads the key text as a C string: hand it over with a terminating zero.
    std::string keyText(static_cast<const char*>(privateKey->bytes()), privateKey->length());
    std::string publicText;
    if (publicKey) publicText.assign(static_cast<const char*>(publicKey->bytes()), publicKey->length());
    // With a null public key the library derives it from the private one. A null passphrase stays
    // null and is not turned into an empty one. The code is held in a variable so that keyText can
    // be wiped before returning.
    int code = libssh2_userauth_publickey_frommemory(
        session_, name, strlen(name), publicKey ? publicText.c_str() : nullptr, publicText.size(),
        keyText.c_str(), keyText.size(), passphrase ? YUTF8OrEmpty(passphrase) : nullptr);
    // Do not leave the private key text behind in freed memory.
    if (!keyText.empty()) explicit_bzero(keyText.data(), keyText.size());
    return resultFromSSHCode(code);
}

YResult YSSHSession::authenticateWithPublicKeyFiles(const YString* user, const YString* publicKeyPath,
                                                    const YString* privateKeyPath, const YString* passphrase)
{
    if (!privateKeyPath) return kYResultInvalidArguments;
    const char* name = YUTF8OrEmpty(user);
    return resultFromSSHCode(libssh2_userauth_publickey_fromfile_ex(
        session_, name, static_cast<unsigned int>(strlen(name)),
        publicKeyPath ? YUTF8OrEmpty(publicKeyPath) : nullptr, YUTF8OrEmpty(privateKeyPath),
        passphrase ? YUTF8OrEmpty(passphrase) : nullptr));
}

YResult YSSHSession::authenticateKeyboardInteractive(const YString* user, Responder* responder)
{
    // The library's callback has no parameter for the responder, so it is kept in the session,
    // where respond looks it up. It must be set before the call, which may run several rounds of
    // prompts.
    responder_ = responder;
    const char* name = YUTF8OrEmpty(user);
    return resultFromSSHCode(libssh2_userauth_keyboard_interactive_ex(
        session_, name, static_cast<unsigned int>(strlen(name)), &YSSHSession::respond));
}

void YSSHSession::respond(const char* name, int nameLength, const char* instruction, int instructionLength,
                          int promptCount, const _LIBSSH2_USERAUTH_KBDINT_PROMPT* prompts,
                          _LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void** abstract)
{
    YSSHSession* session = abstract ? static_cast<YSSHSession*>(*abstract) : nullptr;
    fillResponses(session ? session->responder_.get() : nullptr, name, nameLength, instruction,
                  instructionLength, promptCount, prompts, responses);
}

void YSSHSession::fillResponses(Responder* responder, const char* name, int nameLength,
                                const char* instruction, int instructionLength, int promptCount,
                                const _LIBSSH2_USERAUTH_KBDINT_PROMPT* prompts,
                                _LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses)
{
    if (promptCount <= 0 || !responses) return;
    YSmartPtr<YMutableArray> promptTexts = YMutableArray::array();
    for (int i = 0; i < promptCount && prompts; ++i) {
        YSmartPtr<YString> prompt =
            YString::stringWithBytes(prompts[i].text ? prompts[i].text : "",
                                     prompts[i].text ? prompts[i].length : 0, kYStringEncodingUTF8);
        // A prompt whose bytes make no string is replaced by empty text; leaving it out would
        // shift the later prompts and their answers by one.
        promptTexts->addObject(prompt ? prompt.get() : YString::string().get());
    }
    YSmartPtr<YString> nameText = stringFromBytes(name, nameLength);
    YSmartPtr<YString> instructionText = stringFromBytes(instruction, instructionLength);
    YSmartPtr<YArray> answers;
    if (responder) answers = responder->perform(nameText.get(), instructionText.get(), promptTexts.get());
    for (int i = 0; i < promptCount; ++i) {
        // Stays null when the answer list is missing or too short, or when the object is not a
        // YString; all three end as empty text.
        const YString* answer = nullptr;
        if (answers && static_cast<uint64_t>(i) < answers->count())
            answer = YCastPtr<YString>(answers->objectAtIndex(static_cast<uint64_t>(i)));
        const char* bytes = YUTF8OrEmpty(answer);
        size_t length = strlen(bytes);
        // The library frees each response text with its allocator, which is malloc's free.
        char* copy = static_cast<char*>(malloc(length + 1));
        if (copy) memcpy(copy, bytes, length + 1);
        responses[i].text = copy;
        responses[i].length = copy ? static_cast<unsigned int>(length) : 0;
    }
}

bool YSSHSession::isAuthenticated() const
{
    return libssh2_userauth_authenticated(session_) != 0;
}

void YSSHSession::setBlocking(bool blocking)
{
    libssh2_session_set_blocking(session_, blocking ? 1 : 0);
}

void YSSHSession::setTimeout(double seconds)
{
    // 1.5 seconds become 1500 milliseconds. Zero and negative values give 0, which libssh2 takes
    // as no limit.
    libssh2_session_set_timeout(session_, seconds > 0 ? static_cast<long>(seconds * 1000.0) : 0);
}

YResult YSSHSession::lastError() const
{
    return resultFromSSHCode(libssh2_session_last_errno(session_));
}

YResult YSSHSession::openDirectTCPIP(const YString* host, int32_t port, YSmartPtr<YSSHChannel>* outChannel)
{
    if (!host || !outChannel) return kYResultInvalidArguments;
    // The last two arguments are the address and port reported to the server as the connection's
    // origin; nothing is opened there.
    LIBSSH2_CHANNEL* channel = libssh2_channel_direct_tcpip_ex(session_, YUTF8OrEmpty(host), port, "127.0.0.1", 22);
    if (!channel) return failureOfLastCall();
    *outChannel = YMake<YSSHChannel>(this, channel);
    return kYResultOK;
}

YResult YSSHSession::openSessionChannel(YSmartPtr<YSSHChannel>* outChannel)
{
    if (!outChannel) return kYResultInvalidArguments;
    static const char kType[] = "session";
    LIBSSH2_CHANNEL* channel =
        libssh2_channel_open_ex(session_, kType, sizeof kType - 1, 2097152, 32768, nullptr, 0);
    if (!channel) return failureOfLastCall();
    *outChannel = YMake<YSSHChannel>(this, channel);
    return kYResultOK;
}

YResult YSSHSession::failureOfLastCall() const
{
    // A null handle with a last error of 0 must not come back as success, or the caller would go
    // on to use a channel it never got.
    YResult result = lastError();
    return result == kYResultOK ? -2105 : result;
}
