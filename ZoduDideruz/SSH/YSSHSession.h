#pragma once
// One SSH connection over an already connected TCP socket: the handshake, the host key, user
// authentication and the opening of channels. Every operation answers a result code converted
// from the SSH library's code (resultFromSSHCode); "would block" is -101 while the session is
// non-blocking. The session's channels serialise their calls; the session itself is used from
// one thread at a time.

#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethodReturns.h"
#include "RizuDuvadudova/YString.h"

#include <sys/types.h>

#include <cstdint>
#include <vector>

// The key exchange failed: no algorithm of a kind in common, or the exchange itself.
inline constexpr YResult kYResultSSHKeyExchangeFailed = -2114;

class YSSHChannel;
class YSSHHelper;
struct _LIBSSH2_SESSION;
struct _LIBSSH2_USERAUTH_KBDINT_PROMPT;
struct _LIBSSH2_USERAUTH_KBDINT_RESPONSE;

class YSSHSession : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Called with (name or null, instruction or null, prompts); answers one text per prompt, or
    // null to answer every prompt with empty text.
    using Responder = YSelectorMethodReturns<YSmartPtr<YArray>, YString*, YString*, YArray*>;

    ~YSSHSession() override;
    void* cast(YClassName name) const override;

    // Null when the SSH library cannot make a session.
    static YSmartPtr<YSSHSession> sessionWithSocket(YSocket* socket);
    // The conversion table from the SSH library's codes; every code other than 0 and "would
    // block" is logged first.
    static YResult resultFromSSHCode(int code);

    // Offers only the algorithms YSSHAlgorithms lists.
    YResult handshake();
    // After a failed handshake where the server offered none of a kind we accept: one line for
    // the user naming what it offers; null otherwise.
    YSmartPtr<YString> algorithmRefusal() const;
    // Twenty lower-case hex pairs joined by ":"; null before the handshake.
    YSmartPtr<YString> hostKeyFingerprint() const;
    // The SHA-1 of the host key blob, 20 bytes; null before the handshake.
    YSmartPtr<YData> hostKeyHash() const;
    // The host key's SHA-256 fingerprint as OpenSSH writes it: "SHA256:" and the hash in base64
    // without padding; null before the handshake.
    YSmartPtr<YString> hostKeySHA256Fingerprint() const;
    // The host key's kind as OpenSSH names it in fingerprints ("ED25519", "RSA", "ECDSA",
    // "DSA"), "unknown" for another; null before the handshake.
    YSmartPtr<YString> hostKeyTypeName() const;
    // The method names the server offers for the user. Null both when the server gives no list
    // and when it accepted the user without authentication: isAuthenticated tells them apart.
    YSmartPtr<YArray> authenticationMethods(const YString* user);
    YResult authenticateWithPassword(const YString* user, const YString* password);
    YResult authenticateWithPublicKey(const YString* user, const YData* publicKey, const YData* privateKey,
                                      const YString* passphrase);
    YResult authenticateWithPublicKeyFiles(const YString* user, const YString* publicKeyPath,
                                           const YString* privateKeyPath, const YString* passphrase);
    YResult authenticateKeyboardInteractive(const YString* user, Responder* responder);
    bool isAuthenticated() const;
    void setBlocking(bool blocking);
    void setTimeout(double seconds);
    YResult lastError() const;
    // A channel to host:port as seen from the SSH host, on success.
    YResult openDirectTCPIP(const YString* host, int32_t port, YSmartPtr<YSSHChannel>* outChannel);
    YResult openSessionChannel(YSmartPtr<YSSHChannel>* outChannel);

    YSmartPtr<YSocket> socket() const { return socket_; }
    _LIBSSH2_SESSION* handle() const { return session_; }

    // Fills the responses of one keyboard-interactive round from the responder's answers: each
    // answer goes to the prompt of its index (made with malloc: the SSH library frees it), extra
    // answers are dropped, missing ones and a null answer list give empty text.
    static void fillResponses(Responder* responder, const char* name, int nameLength, const char* instruction,
                              int instructionLength, int promptCount,
                              const _LIBSSH2_USERAUTH_KBDINT_PROMPT* prompts,
                              _LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses);

private:
    YSSHSession(YSocket* socket, YSSHHelper* helper);
    // The last error, never 0: a call that gave no handle without setting an error failed.
    YResult failureOfLastCall() const;
    void preferSafeAlgorithms();
    static ssize_t receive(int socket, void* buffer, size_t length, int flags, void** abstract);
    static void respond(const char* name, int nameLength, const char* instruction, int instructionLength,
                        int promptCount, const _LIBSSH2_USERAUTH_KBDINT_PROMPT* prompts,
                        _LIBSSH2_USERAUTH_KBDINT_RESPONSE* responses, void** abstract);

    _LIBSSH2_SESSION* session_ = nullptr;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YSSHHelper> helper_;
    YSmartPtr<Responder> responder_;
    // What the server sent until the handshake ended, to name its algorithms when none fits.
    std::vector<uint8_t> offerBytes_;
    bool keepingOffer_ = true;
    YSmartPtr<YString> algorithmRefusal_;
};
