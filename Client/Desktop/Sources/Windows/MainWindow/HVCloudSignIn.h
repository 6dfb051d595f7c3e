#pragma once
// One web sign-in to the cloud through the user's browser, by the authorisation-code flow with
// PKCE (S256) and a state nonce. A listener on a loopback port of its own takes the browser's
// return to "http://127.0.0.1:<port>/gsauth": a request with the matching state and a code is
// answered with a short page, the listener closes and the code is redeemed with the verifier
// through the cloud session; the reply dictionary (empty when the exchange gave none) goes out as
// the notification "gsauthTokens", as its sender object. Any other request gets an error page
// and the sign-in keeps waiting, until the time-out closes it. Nothing secret is logged. Main
// thread only.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTimer.h"

#include <cstdint>
#include <string>

class HVGSConnection;
class YServerSocket;
class YSocket;

inline constexpr const char* kHVGSAuthTokensNotification = "gsauthTokens";

class HVCloudSignIn : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The whole wait for the browser's return, and for one connection's request head.
    static constexpr double kSignInTimeout = 600.0;
    static constexpr double kRequestTimeout = 20.0;
    static constexpr uint64_t kMaxRequestHead = 8192;

    explicit HVCloudSignIn(HVGSConnection* session);
    ~HVCloudSignIn() override;
    void* cast(YClassName name) const override;

    // Draws the verifier and the state from getrandom and opens the listener: 0, or a failure
    // with nothing left open.
    YResult open();
    void close();
    bool isListening() const { return m_listener != nullptr; }
    int32_t port() const { return m_port; }
    // "http://127.0.0.1:<port>/gsauth".
    YSmartPtr<YString> redirectURI() const;
    // The sign-in address's own parameters: "redirect_uri", "response_type" "code",
    // "code_challenge", "code_challenge_method" "S256" and "state".
    YSmartPtr<YDictionary> addressParameters() const;

    // Base64 in the URL alphabet without padding, and the S256 challenge of a verifier.
    static std::string base64URL(const uint8_t* bytes, size_t length);
    static std::string challengeOfVerifier(const std::string& verifier);

    // The HTTP status of the page that answers a request head (its lines without the empty line
    // after them) while the sign-in with that state waits: 200 for a GET of "/gsauth" with the
    // state and a code (the code in outCode), 400, 404 or 405 else; outText is the page's text.
    static int32_t judgeReturn(const std::string& head, const std::string& expectedState, std::string* outCode,
                               const char** outText);

    // One browser connection: its socket, the head read so far and its time-out.
    class Request;

private:
    void accepted(YServerSocket* listener, YResult result, YSocket* socket);
    void armAccept();
    void timedOut(YTimer* timer);
    void requestDidComplete(Request* request, const std::string& head);
    void forget(Request* request);
    void redeem(const std::string& code);

    YSmartPtr<HVGSConnection> m_session;
    YSmartPtr<YServerSocket> m_listener;
    YSmartPtr<YTimer> m_timer;
    YSmartPtr<YMutableArray> m_requests = YMutableArray::array();
    int32_t m_port = 0;
    std::string m_verifier;
    std::string m_state;
};
