// The security negotiation of the session thread: the protocol version, the offered types (again
// over TLS for Vino), VeNCrypt's sub-negotiation, the choice with or without the user, the
// authentication exchange and SecurityResult.
//
// The server's identity over TLS: a certificate-based VeNCrypt sub-type (X509None, X509Vnc,
// X509Plain) checks the chain and the entry's host with the TLS module's peer check; credentials
// over anonymous TLS (TLSPlain) could go to whoever answers. Neither goes on silently: the user
// sees the certificate's SHA-256 fingerprint (or that there is none) through needsServerApproval
// and the session waits as it does for credentials. An accepted identity is pinned for the host
// and port in the entry's settings (or, accepted once, kept for this session only); a later
// connection showing another one fails with kResultPinnedIdentityChanged rather than asking
// again, and a reconnect never asks.
//
// The entry also keeps the strongest protection each server has used (a certificate checked or
// accepted, anonymous TLS, none). A server that offers less than that later (a certificate
// server replaced by one with VNC authentication in the clear, or by anonymous TLS) is asked
// about before any byte of the authentication, even the chosen type, leaves; a reconnect fails
// instead of lowering it. A question that nobody listens to is a refusal, never a wait.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/MOutputStreamFlush.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLStream.h"
#include "ZoduDideruz/SSLStream/YSSLCertificate.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"

#include <algorithm>
#include <string>

namespace {
constexpr const char* kRFBConnectionSecurityTag = "RFBConnection";
// Sent back to the server to choose TLS when it offers Vino's type.
constexpr int32_t kTypeVino = 18;
constexpr int32_t kTypeVeNCrypt = 19;
// The sub-types handled here run without a gap from 257 to 262: three over anonymous TLS, then the
// same three with a certificate. The range test and the modulo in veNCryptNegotiation() depend on
// that layout.
constexpr int32_t kTLSNone = 257;
constexpr int32_t kX509None = RFBConnectionVeNCrypt::kFirstCertificateType;
constexpr int32_t kX509Plain = 262;
// Unused option bits that the TLS start has always carried, kept for the peers' sake.
constexpr uint64_t kTLSBaseFlags = 0xC0;
// The entry's pins: host:port to the accepted certificate's fingerprint, or the mark for
// anonymous TLS. Kept with the entry (not secret), so they go wherever its settings are saved.
constexpr const char* kPinsKey = "vnc.pinnedServerIdentities";
// Stored in the same place as a fingerprint. It cannot be mistaken for one, since a fingerprint is
// made of hex digits and colons only.
constexpr const char* kAnonymousPin = "anonymous";

// A null list offers nothing, and entries that are not numbers are passed over.
bool offers(const YArray* types, int32_t type)
{
    if (!types) return false;
    for (uint64_t i = 0; i < types->count(); ++i)
        if (YNumber* n = YCastPtr<YNumber>(types->objectAtIndex(i)); n && n->intValue() == type) return true;
    return false;
}

bool nonEmpty(const YString* s)
{
    return s && s->length() > 0;
}

// A user name with its password, or with a stored empty one when the user chose to keep it so.
bool hasAccount(const YString* user, const YString* password, bool storeAuth)
{
    // A null password means none is stored and fails even with storeAuth; an empty one counts only
    // with storeAuth. A missing or empty user name fails either way.
    if (!nonEmpty(user) || !password) return false;
    return password->length() > 0 || storeAuth;
}

// For the log: types 1 and 2 give "1, 2", and a null or empty list gives an empty string.
YSmartPtr<YString> typesText(const YArray* types)
{
    std::string out;
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        if (!out.empty()) out += ", ";
        if (YNumber* n = YCastPtr<YNumber>(types->objectAtIndex(i))) out += std::to_string(n->intValue());
    }
    return YString::stringWithUTF8String(out.c_str());
}

// A null string matches nothing, so a missing pin is not taken for the anonymous mark.
bool sameText(const YString* a, const char* b)
{
    return a && a->compareCString(b, kYStringEncodingUTF8) == 0;
}

// "host:port" with the host in lower case; null without a host.
YSmartPtr<YString> pinKeyOf(RFBSettings* entry)
{
    YSmartPtr<YString> host = entry->address();
    if (!nonEmpty(host.get())) return nullptr;
    // Lower case lets the same host typed differently find its pin: "VNC-Box" with port 5900
    // becomes "vnc-box:5900".
    YSmartPtr<YString> lower = host->lowercaseString();
    std::string key = std::string(lower->UTF8String()) + ":" + std::to_string(entry->port());
    return YStr(key.c_str());
}

// Null when there is no key, no table yet or no row for this server; the callers treat all three
// as "nothing pinned".
YSmartPtr<YString> pinOf(RFBSettings* entry, const YString* key)
{
    YSmartPtr<YObject> pins = key ? entry->valueForKey(YStr(kPinsKey).get()) : nullptr;
    YDictionary* table = YCastPtr<YDictionary>(pins.get());
    return table ? table->objectForKeyAs<YString>(key) : nullptr;
}

// Copies the stored table, changes one row and sets the copy, so the pins of other servers stay
// and an earlier pin of this one is replaced. Without a host there is no key and nothing is
// stored.
void storePin(RFBSettings* entry, const YString* key, const YString* value)
{
    if (!key || !value) return;
    YSmartPtr<YObject> pins = entry->valueForKey(YStr(kPinsKey).get());
    YDictionary* old = YCastPtr<YDictionary>(pins.get());
    YSmartPtr<YMutableDictionary> table =
        old ? YMutableDictionary::dictionaryWithDictionary(old) : YMutableDictionary::dictionary();
    table->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(key));
    entry->setValueForKey(table.get(), YStr(kPinsKey).get());
}
} // namespace

// Runs a blocking call with the session's mutex released, so that a cancel or another thread can
// take it meanwhile. The caller must hold the lock and holds it again on return, but guarded state
// may have changed in between. A cancel overrides the call's own result, even a success.
YResult RFBConnection::releasedCall(Lock& lock, const std::function<YResult()>& call)
{
    lock.unlock();
    YResult result = call();
    lock.lock();
    return cancelledLocked() ? kYResultCancelled : result;
}

// The SHA-256 of the certificate's DER form as lower-case hex pairs joined by colons: the bytes AB
// 0F start "ab:0f". Pins are stored and compared in exactly this form, so changing it would make
// every stored certificate pin look like a changed identity. Null when there is no certificate,
// DER data or digest.
YSmartPtr<YString> RFBConnection::sha256Fingerprint(const YSSLCertificate* certificate)
{
    YSmartPtr<YData> der = certificate ? certificate->derData() : nullptr;
    YSmartPtr<YMutableData> digest = der ? YSHA::sha256OfData(der.get()) : nullptr;
    if (!digest) return nullptr;
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    const uint8_t* bytes = static_cast<const uint8_t*>(digest->bytes());
    for (uint64_t i = 0; i < digest->length(); ++i) {
        if (i) out += ':';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return YStr(out.c_str());
}

// Only builds the text. Without an entry it speaks of "the server (port 0)"; with an entry that
// has no address it keeps the entry's port.
YSmartPtr<YString> RFBConnection::securityLoweringQuestion(const RFBSettings* entry, int32_t strongest, int32_t now)
{
    YSmartPtr<YString> host = entry ? entry->address() : nullptr;
    const std::string where = std::string(host ? host->UTF8String() : "the server") + " (port " +
                              std::to_string(entry ? entry->port() : 0) + ")";
    const std::string text = "The security of the VNC server " + where + " has been lowered: it used " +
                             RFBSettings::securityLevelText(strongest) + " before, this connection offers " +
                             RFBSettings::securityLevelText(now) +
                             ". Someone may be pretending to be the server to read your password and what you "
                             "type. Nothing has been sent yet.";
    return YStr(text.c_str());
}

void RFBConnection::setServerApproval(bool accepted, bool remember)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Answers whichever question awaitApproval() has open, on the identity or on lowered security.
    // The remember flag matters only for the identity: an accepted lower level is stored in the
    // entry in either case.
    answerUser(Wait::Approval, [&] { security_.approval().answer(accepted, remember); });
}

// Runs the whole negotiation in protocol order and returns with the lock held. A negative result
// ends it. Where onAuthResult has already been fired, the result is kYResultCancelled instead of
// the code the listeners were given. The protection level is recorded only on the two ways out
// that mean success.
YResult RFBConnection::versionAndSecurity(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> version;
    if (YResult r = releasedCall(lock, [&] { return client->protocolVersionMessage(&version); }); r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "error: protocolVersionMessage() returns %d.", r);
        return r;
    }
    const bool old = client->isOldProtocol();
    // A server below 3.7 cannot take a later version than its own.
    const int32_t minor = entry->isAppleServer() ? 889 : (old ? 3 : 8);
    if (YResult r = releasedCall(lock, [&] { return client->dest()->sendProtocolVersionMessage(3, minor); });
        r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "error: sendProtocolVersionMessage() returns %d", r);
        return r;
    }
    YSmartPtr<YMutableArray> offered = YMutableArray::array();
    bool vino = false;
    // Comes before all decisions on types: for Vino and VeNCrypt it replaces the outer list with
    // what is offered inside, and the level checks below need that result.
    if (YResult r = offeredTypes(lock, client, offered.get(), &vino); r < 0) return r;
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "available security types: %s.",
         typesText(offered.get())->UTF8String());
    entry->setSupportedSecurityTypes(offered.get());
    // Before the user is asked for a password: a server that lost its protection is asked about
    // with nothing typed yet.
    if (YResult l = checkSecurityLevel(lock, bestOfferedLevel(offered.get(), vino)); l < 0) return l;
    int32_t chosen = -1;
    if (YResult c = chooseSecurity(lock, offered.get(), &chosen); c < 0) return c;
    security_.setChosenType(chosen);
    // Checked again for the type really chosen, which can be weaker than the best one offered.
    // With sub-types 257 and 261 the best level is a certificate, but choosing None leads to 257
    // and anonymous TLS. If the user has just accepted that same level above, this check passes
    // without a second question.
    const int32_t level = securityLevelFor(chosen, vino);
    if (YResult l = checkSecurityLevel(lock, level); l < 0) return l;
    // A server with the old protocol decides the type itself and expects no choice byte. With
    // VeNCrypt, type 19 has already been sent and the sub-type follows in
    // veNCryptAuthentication().
    if (!old && !security_.veNCrypt().isActive()) {
        if (YResult s =
                releasedCall(lock, [&] { return client->dest()->sendSecurityMessage(uint8_t(chosen)); });
            s < 0) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in sendSecurityMessage(%d)", chosen);
            return s;
        }
    }
    if (security_.veNCrypt().isActive()) {
        if (YResult a = veNCryptAuthentication(lock, client, chosen); a < 0) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in handleVeNCryptAuth()");
            return a;
        }
    } else if (YResult a = authenticate(lock, client, chosen); a < 0) {
        return a;
    }
    // Vino sends no SecurityResult after None over its TLS, nor does a server before 3.8.
    if (chosen == RFBSettings::kSecurityTypeNone && (vino || client->minorVersion() < 8)) {
        keepSecurityLevel(level);
        return kYResultOK;
    }
    // Starts as a failure, so the login counts as accepted only when the server's result sets it
    // to 0.
    YResult mapped = kResultAuthAuthFailed;
    if (YResult s = releasedCall(lock, [&] { return client->securityResultMessage(&mapped); }); s < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in securityResultMessage()");
        return s;
    }
    if (mapped != 0) {
        // The listeners get the server's verdict here.
        fire(onAuthResult, static_cast<int32_t>(mapped));
        return kYResultCancelled;
    }
    // Reached only after the server accepted the login, so a failed attempt does not raise what
    // later connections must offer.
    keepSecurityLevel(level);
    return kYResultOK;
}

// Relies on the levels growing with the protection they stand for. A null or empty list gives the
// lowest level.
int32_t RFBConnection::bestOfferedLevel(const YArray* offered, bool vino) const
{
    int32_t best = RFBSettings::kSecurityLevelNone;
    for (uint64_t i = 0; offered && i < offered->count(); ++i)
        if (YNumber* n = YCastPtr<YNumber>(offered->objectAtIndex(i)))
            best = std::max(best, securityLevelFor(n->intValue(), vino));
    return best;
}

int32_t RFBConnection::securityLevelFor(int32_t chosen, bool vino) const
{
    // Vino's inner types all run inside the anonymous TLS already started, so the type makes no
    // difference.
    if (vino) return RFBSettings::kSecurityLevelAnonymousTLS;
    // The sub-type veNCryptAuthentication selects: a certificate-based one whenever offered.
    return security_.veNCrypt().levelFor(chosen);
}

// Passes when this connection is at least as strong as the strongest one recorded. Otherwise a
// reconnect fails at once and a first connection asks. For a server recorded with a certificate
// and now offering anonymous TLS, a yes records anonymous TLS, so the next connection at that
// level goes through without a question.
YResult RFBConnection::checkSecurityLevel(Lock& lock, int32_t level)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> key = pinKeyOf(entry);
    const int32_t strongest = entry->strongestSecurityLevel(key.get());
    if (strongest <= level) return kYResultOK;
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo, "security lowered: the server used %s before, now %s",
         RFBSettings::securityLevelText(strongest), RFBSettings::securityLevelText(level));
    if (lifecycle_.isReconnecting()) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo, "a reconnect does not lower the security, failing");
        return kResultSecurityLowered;
    }
    const bool listened = !needsSecurityLoweringApproval.isEmpty();
    if (YResult r = awaitApproval(lock, listened, kResultSecurityLowered,
                                  [&] { fire(needsSecurityLoweringApproval, strongest, level); });
        r < 0)
        return r;
    // Accepted: the server's lower protection is what the next connection expects of it.
    entry->setStrongestSecurityLevel(key.get(), level);
    // Tells the listeners that what the entry knows about the server has changed.
    fire(onServerIdentityLearned);
    return kYResultOK;
}

void RFBConnection::keepSecurityLevel(int32_t level)
{
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> key = pinKeyOf(entry);
    // Only ever raises the recorded level; lowering it takes the user's consent in
    // checkSecurityLevel(). Without a host there is no key to record it under.
    if (!key || entry->strongestSecurityLevel(key.get()) >= level) return;
    entry->setStrongestSecurityLevel(key.get(), level);
    fire(onServerIdentityLearned);
}

// The one way both approval questions are put. A negative result from the wait, such as a cancel,
// is passed on as it is; a refusal is reported through onAuthResult with the given code and ends
// the session as cancelled.
YResult RFBConnection::awaitApproval(Lock& lock, bool listened, YResult refusal, const std::function<void()>& ask)
{
    // Opens a new question before anyone is told of it. With no listener nothing answers it, and
    // takeAccepted() below turns that into the refusal.
    security_.approval().ask();
    if (listened) {
        if (YResult r = askUser(lock, Wait::Approval, ask); r < 0) return r;
    } else {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo, "nobody to ask about the server, refused");
    }
    if (!security_.approval().takeAccepted()) {
        fire(onAuthResult, static_cast<int32_t>(refusal));
        return kYResultCancelled;
    }
    return kYResultOK;
}

// Fills the list with the types that can really be chosen. Plain servers give it directly, Vino
// gives a second list inside TLS, and VeNCrypt's sub-types are folded into their generic types.
// The vino flag goes back to the caller, which needs it for the protection level and for
// SecurityResult.
YResult RFBConnection::offeredTypes(Lock& lock, RFBClient* client, YMutableArray* offered, bool* vino)
{
    RFBSettings* entry = rfbSettings();
    bool ultra = false, veNCrypt = false;
    // Clears what an earlier connection of this session negotiated; otherwise versionAndSecurity()
    // would still see VeNCrypt as active on a server that does not offer it.
    security_.veNCrypt().reset();
    YResult r = releasedCall(lock, [&] { return client->securityMessage(offered, &ultra, vino, &veNCrypt); });
    if (r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in securityMessage(), %d", r);
        return r;
    }
    if (*vino) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "Vino server detected (rfbTLS) security type, turning on TLS");
        r = releasedCall(lock, [&] { return client->dest()->sendSecurityMessage(uint8_t(kTypeVino)); });
        // TLS starts only after the type byte has gone out. No approval is asked for here, because
        // no credentials are sent yet; the caller's level check covers a server that used to offer
        // more.
        if (r >= 0) r = startTLS(lock, client, Identity::Anonymous);
        if (r < 0) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "startTLS failed %d", r);
            return r;
        }
        // The outer list only led to TLS; the types to choose from are read again through it.
        offered->removeAllObjects();
        r = releasedCall(lock, [&] { return client->securityMessage(offered, nullptr, nullptr, nullptr); });
        if (r < 0) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in securityMessage() over TLS, %d", r);
            return r;
        }
    } else if (veNCrypt) {
        VeNCryptMap map;
        if (YResult v = veNCryptNegotiation(lock, client, &map); v < 0) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in handleVeNCrypt %d", v);
            return v;
        }
        // Kept before the caller works out levels, which depend on the sub-types behind each
        // generic type.
        security_.veNCrypt().take(map);
        offered->removeAllObjects();
        for (const auto& group : map)
            offered->addObject(YNumber::numberWithInt(group.first).get());
    }
    // VeNCrypt is answered above; left in the list it would be a choice without an exchange.
    for (uint64_t i = offered->count(); i-- > 0;)
        if (YNumber* n = YCastPtr<YNumber>(offered->objectAtIndex(i)); n && n->intValue() == kTypeVeNCrypt)
            offered->removeObjectAtIndex(i);
    if (ultra) {
        entry->setServerType(YStr("ultra").get());
        entry->setHostOS(YStr("windows").get());
    }
    return kYResultOK;
}

// True when the entry alone cannot complete the login: no type stored, the stored one not offered
// this time, or its credentials missing.
bool RFBConnection::needsToAsk(const YArray* offered) const
{
    RFBSettings* entry = rfbSettings();
    if (!entry->hasSecurityType()) return true;
    const int32_t type = entry->securityType();
    if (!offers(offered, type)) return true;
    // Lets an empty stored password count as complete for the types that have a user name.
    const bool store = entry->needStoreAuth();
    switch (type) {
    case RFBSettings::kSecurityTypeNone:
        return false;
    case RFBSettings::kSecurityTypeVNC:
        return !entry->hasVncPassword();
    case RFBSettings::kSecurityTypeApple:
        return !hasAccount(entry->appleUsername().get(), entry->applePassword().get(), store);
    case RFBSettings::kSecurityTypeUltraMSLogon:
        return !hasAccount(entry->ultraUsername().get(), entry->ultraPassword().get(), store);
    case RFBSettings::kSecurityTypeVeNCryptPlain:
        return !hasAccount(entry->plainUsername().get(), entry->plainPassword().get(), store);
    // A stored type without a case above, such as 31, 32 or 34, is put to the user even when the
    // server offers it.
    default:
        return true;
    }
}

// Sets *chosen only on success. Whether stored or just given by the user, the choice is read from
// the entry.
YResult RFBConnection::chooseSecurity(Lock& lock, YMutableArray* offered, int32_t* chosen)
{
    RFBSettings* entry = rfbSettings();
    bool ask = needsToAsk(offered);
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "need ask user on auth: %d.", ask ? 1 : 0);
    // Only an entry that never had a type moves to None by itself; one whose stored type is
    // gone is asked, so that its choice is not overwritten behind the user's back.
    const bool neverChosen =
        !entry->hasSecurityType() || entry->securityType() == RFBSettings::kSecurityTypeAsk;
    if (ask && neverChosen && offered->count() == 1 && offers(offered, RFBSettings::kSecurityTypeNone)) {
        entry->setSecurityType(RFBSettings::kSecurityTypeNone);
        ask = false;
    }
    // During a reconnect the session does not stop for the user, so missing credentials end it
    // with a code of their own.
    if (ask && lifecycle_.isReconnecting()) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "we're in reconnect, but need to ask user on auth, failing");
        return kResultNeedsUserDuringReconnect;
    }
    if (ask) {
        if (YResult r = askUser(lock, Wait::Credentials,
                                [&] { fire(needsAuthentication, static_cast<YArray*>(offered)); });
            r < 0)
            return r;
        // The wait can end without a usable answer: no type set, or one this server does not
        // offer. That counts as giving up and is reported as such.
        if (!entry->hasSecurityType() || !offers(offered, entry->securityType())) {
            fire(onAuthResult, static_cast<int32_t>(kResultAuthChoiceAbandoned));
            return kYResultCancelled;
        }
    }
    *chosen = entry->securityType();
    return kYResultOK;
}

// Runs the exchange that belongs to a type and returns how it went, not whether the server
// accepted it; that comes with SecurityResult. It also serves VeNCrypt's VNC sub-types, and then
// runs inside TLS.
YResult RFBConnection::authenticate(Lock& lock, RFBClient* client, int32_t type)
{
    RFBSettings* entry = rfbSettings();
    YResult r = kYResultOK;
    switch (type) {
    case RFBSettings::kSecurityTypeNone:
        return kYResultOK;
    case RFBSettings::kSecurityTypeVNC: {
        YSmartPtr<YString> password = entry->vncPassword();
        // Without a stored password the exchange still runs, with an empty one.
        if (!password) password = YStr("");
        r = releasedCall(lock, [&] { return client->performVncAuthentication(password.get()); });
        if (r < 0) YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in performVncAuthentication()");
        return r;
    }
    case RFBSettings::kSecurityTypeApple: {
        // These references keep the strings alive while the lock is released, even if the entry is
        // given other credentials meanwhile.
        YSmartPtr<YString> user = entry->appleUsername(), password = entry->applePassword();
        r = releasedCall(lock,
                         [&] { return client->performAppleDHAuthentication(user.get(), password.get()); });
        if (r < 0) YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in performAppleDHAuthentication():");
        return r;
    }
    // Both use the same key exchange as Apple's account login, but with a fixed name and an empty
    // password, so nothing stored in the entry is sent.
    case 31:
    case 32: {
        YSmartPtr<YString> user = YStr("Halvane"), none = YStr("");
        r = releasedCall(lock, [&] { return client->performAppleDHAuthentication(user.get(), none.get()); });
        if (r < 0) YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in performAppleAskAuthentication()");
        return r;
    }
    case 34:
        r = releasedCall(lock, [&] { return client->performApplePreAuth(); });
        if (r < 0) YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in performApplePreAuth()");
        return r;
    case RFBSettings::kSecurityTypeUltraMSLogon: {
        YSmartPtr<YString> user = entry->ultraUsername(), password = entry->ultraPassword();
        r = releasedCall(lock,
                         [&] { return client->performMSLogonIIAuthentication(user.get(), password.get()); });
        if (r < 0) YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "exception in performMSLogonIIAuthentication():");
        return r;
    }
    default:
        return kYResultOK;
    }
}

// VeNCrypt -------------------------------------------------------------------------------------

YResult RFBConnection::veNCryptNegotiation(Lock& lock, RFBClient* client, VeNCryptMap* map)
{
    RFBNetworkSource* source = client->source();
    RFBNetworkDest* dest = client->dest();
    // One buffer for two steps: its first byte goes out as the chosen type, then the server's two
    // version bytes overwrite it.
    uint8_t bytes[2] = {kTypeVeNCrypt, 0};
    YResult r = releasedCall(lock, [&] { return dest->write(bytes, 1); });
    if (r >= 0) r = releasedCall(lock, [&] { return source->readExactly(bytes, 2); });
    if (r < 0) return r;
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: version %d.%d", bytes[0], bytes[1]);
    // Refuses 0.0 and 0.1, which are older than the version answered below.
    if (bytes[0] == 0 && bytes[1] < 2) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "unsupported vencrypt version");
        return kResultVeNCryptVersion;
    }
    const uint8_t ours[2] = {0, 2};
    uint8_t answer = 0;
    r = releasedCall(lock, [&] { return dest->write(ours, 2); });
    if (r >= 0) r = releasedCall(lock, [&] { return source->readExactly(&answer, 1); });
    if (r < 0) return r;
    // Zero means that the server agrees to the version. The answer to the sub-type later works the
    // other way round, with 1 for yes.
    if (answer != 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "server refused vencrypt version");
        return kResultVeNCryptVersion;
    }
    uint8_t count = 0;
    if (r = releasedCall(lock, [&] { return source->readExactly(&count, 1); }); r < 0) return r;
    if (count == 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: zero security types");
        return kYResultFail;
    }
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: %d security types", count);
    // The count is one byte, so 255 types of 4 bytes, 1020 in all, is the longest list that can be
    // announced and the read cannot pass the end.
    uint8_t types[255 * 4];
    if (r = releasedCall(lock, [&] { return source->readExactly(types, count * 4u); }); r < 0) return r;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = types + i * 4;
        // Big-endian: the bytes 00 00 01 05 are type 261.
        const int32_t type = static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                                                  (uint32_t(p[2]) << 8) | p[3]);
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: read security type %d", type);
        // Skipping what lies outside 257 to 262 keeps the table index valid. Type 261 gives (261 -
        // 257) % 3 = 1, the VNC type, and so does 258; both end up in one group.
        if (type < kTLSNone || type > kX509Plain) continue;
        // 257/260 carry no authentication, 258/261 VNC's, 259/262 the plain user name and password.
        static const int32_t kGeneric[3] = {RFBSettings::kSecurityTypeNone, RFBSettings::kSecurityTypeVNC,
                                            RFBSettings::kSecurityTypeVeNCryptPlain};
        (*map)[kGeneric[(type - kTLSNone) % 3]].push_back(type);
    }
    // The server offered only sub-types that were skipped above, so there is nothing to choose
    // from.
    if (map->empty()) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: unknown authentication scheme");
        return kResultVeNCryptNoScheme;
    }
    return kYResultOK;
}

// Sends the sub-type, starts TLS once the server agrees, and only then lets credentials go out.
// SecurityResult is left to the caller.
YResult RFBConnection::veNCryptAuthentication(Lock& lock, RFBClient* client, int32_t generic)
{
    // A certificate-based sub-type first: only it can show who the server is.
    int32_t selected = 0;
    if (!security_.veNCrypt().subTypeFor(generic, &selected)) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo, "no selected VeNCrypt security types");
        return kYResultFail;
    }
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "vencrypt: selecting security type %d", selected);
    // The sub-type goes out as four big-endian bytes. The upper two are zero because no accepted
    // type is above 262, which is sent as 0, 0, 1, 6.
    const uint8_t bytes[4] = {0, 0, uint8_t(selected >> 8), uint8_t(selected)};
    uint8_t answer = 0;
    YResult r = releasedCall(lock, [&] { return client->dest()->write(bytes, 4); });
    if (r >= 0) r = releasedCall(lock, [&] { return client->source()->readExactly(&answer, 1); });
    if (r < 0) return r;
    if (answer != 1) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "Server refused VeNCrypt authentication %d (%d).\n", selected,
             answer);
        return kYResultFail;
    }
    const bool certificate = selected >= kX509None;
    const bool plain = generic == RFBSettings::kSecurityTypeVeNCryptPlain;
    // Without a certificate only the plain login needs the user's approval, because it sends the
    // password itself. VNC authentication answers a challenge instead, and None sends no
    // credentials at all.
    Identity identity = certificate ? Identity::Certificate
                                    : (plain ? Identity::AnonymousBeforeCredentials : Identity::Anonymous);
    if (r = startTLS(lock, client, identity); r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "TLS fail");
        return r;
    }
    RFBSettings* entry = rfbSettings();
    // startTLS() has already put the client on the encrypted streams, so this exchange runs inside
    // TLS.
    if (generic == RFBSettings::kSecurityTypeVNC) return authenticate(lock, client, generic);
    if (plain) {
        YSmartPtr<YString> user = entry->plainUsername(), password = entry->plainPassword();
        return releasedCall(lock, [&] { return client->sendPlainCredentials(user.get(), password.get()); });
    }
    return kYResultOK;
}

bool RFBConnection::isInputEncrypted() const
{
    // Takes the session's mutex, since the session thread changes this state during the
    // negotiation.
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return security_.isInputEncrypted();
}

// TLS --------------------------------------------------------------------------------------------

YResult RFBConnection::startTLS(Lock& lock, RFBClient* client, Identity identity)
{
    YSmartPtr<YSSLStream> tls = YSSLStream::create();
    if (!tls) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "tls auth but no SSL stream, failing");
        return kYResultFail;
    }
    // The handshake writes to the transport itself: what the buffer still holds goes first.
    YSmartPtr<YOutputStream> buffered = streams_.buffered();
    if (MOutputStreamFlush* flush = YCastPtr<MOutputStreamFlush>(buffered.get()))
        if (YResult r = releasedCall(lock, [&] { return flush->flush(); }); r < 0) return r;
    const bool anonymous = identity != Identity::Certificate;
    streams_.setAnonymousTLS(anonymous);
    // The peer check runs below, where a refused certificate can still go to the user.
    const uint64_t flags = kTLSBaseFlags | kYSSLFlagNoVerify | (anonymous ? kYSSLFlagAnonymous : 0);
    // Anonymous TLS has no certificate to hold a name against, so a placeholder stands in for the
    // host.
    YSmartPtr<YString> host = anonymous ? YStr("unknown") : rfbSettings()->address();
    // Local references keep the transport's streams alive through the handshake, which runs with
    // the lock released.
    YSmartPtr<YInputStream> input = streams_.input();
    YSmartPtr<YOutputStream> output = streams_.output();
    if (YResult r = tls->openClient(input.get(), output.get(), host.get(), flags); r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "failed to create ssl connection");
        return r;
    }
    // A cancel ends the transport's streams, which ends a handshake blocked on them.
    if (YResult r = releasedCall(lock, [&] { return tls->handshake(); }); r < 0) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "failed to handshake %d", r);
        return r;
    }
    // Must stay ahead of the stream switch and of any credentials; it may wait here for the user.
    if (YResult r = checkIdentity(lock, tls.get(), identity); r < 0) return r;
    streams_.layerTLS(tls->inputStream(), tls->outputStream());
    // The buffer itself stays and only its destination changes. Since output() is asked after
    // layerTLS(), what is written through the buffer from now on goes into TLS.
    if (YDestStreamingBuffer* ring = YCastPtr<YDestStreamingBuffer>(buffered.get()))
        ring->setDestination(streams_.output().get());
    YSmartPtr<YInputStream> plainInput = streams_.input();
    // The result is dropped here; a cancel during the call is picked up by the check at the end.
    releasedCall(lock, [&] {
        client->attachStreams(plainInput.get(), buffered.get());
        return kYResultOK;
    });
    streams_.setDest(client->dest());
    return cancelledLocked() ? kYResultCancelled : kYResultOK;
}

// Decides whether the session may go on with this server. In turn it tries the peer check, an
// identity accepted for this session and the stored pin, and asks the user only when none of them
// settles it. A pinned certificate that no longer matches fails without a question.
YResult RFBConnection::checkIdentity(Lock& lock, YSSLStream* tls, Identity identity)
{
    // Nothing secret is sent as it is over this kind of TLS, so there is no question to ask.
    if (identity == Identity::Anonymous) return kYResultOK;
    RFBSettings* entry = rfbSettings();
    YSmartPtr<YString> key = pinKeyOf(entry);
    YSmartPtr<YString> pin = pinOf(entry, key.get());
    if (identity == Identity::AnonymousBeforeCredentials) {
        if (sameText(pin.get(), kAnonymousPin) ||
            security_.approval().isAcceptedForSession(YStr(kAnonymousPin).get()))
            return kYResultOK;
        // A server that once showed a certificate and now hides behind anonymous TLS.
        if (pin) {
            YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo,
                 "server identity changed: pinned certificate, now anonymous TLS");
            return kResultPinnedIdentityChanged;
        }
        // A null fingerprint tells the listener that there is no certificate to show.
        return askApproval(lock, nullptr, kYSSLErrorNegotiation, key.get(), nullptr);
    }
    // Starts as a failure, so a stream on which the peer check cannot run is not taken for a
    // verified one.
    YResult verdict = kYSSLErrorNegotiation;
    if (YOpenSSLStream* engine = YCastPtr<YOpenSSLStream>(tls))
        if (YSmartPtr<YSSL> core = engine->core()) verdict = core->verifyPeer(entry->address().get());
    // Chain and host are in order, so no approval is needed and the pin is not consulted.
    if (verdict == 0) return kYResultOK;
    YSmartPtr<YSSLCertificate> peer = tls->peerCertificate();
    YSmartPtr<YString> fingerprint = sha256Fingerprint(peer.get());
    // With no certificate there is nothing to show the user or to pin, so the check's own failure
    // is returned.
    if (!fingerprint) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "no peer certificate, failing");
        return verdict;
    }
    YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "certificate %s refused by the peer check (%d)",
         fingerprint->UTF8String(), verdict);
    if (security_.approval().isAcceptedForSession(fingerprint.get())) return kYResultOK;
    // A pin with the anonymous mark does not count as a change of certificate. A server that moves
    // from anonymous TLS to a certificate has become stronger, so the user is asked and may pin
    // the new identity.
    if (pin && !sameText(pin.get(), kAnonymousPin)) {
        if (pin->isEqualToString(fingerprint.get())) return kYResultOK;
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelInfo, "server identity changed: the pinned certificate was %s",
             pin->UTF8String());
        return kResultPinnedIdentityChanged;
    }
    return askApproval(lock, fingerprint.get(), verdict, key.get(), peer.get());
}

YResult RFBConnection::askApproval(Lock& lock, const YString* fingerprint, YResult reason,
                                   const YString* pinKey, const YSSLCertificate* certificate)
{
    // A reconnect gets here only for an identity that is neither pinned nor accepted for the
    // session, and it fails instead of waiting for the user.
    if (lifecycle_.isReconnecting()) {
        YLog(kRFBConnectionSecurityTag, this, kYLogLevelDebug, "we're in reconnect, but need to ask user on the server, failing");
        return kResultNeedsUserDuringReconnect;
    }
    // Held in a local reference because the listeners are handed only a raw pointer to the data.
    YSmartPtr<YData> der = certificate ? certificate->derData() : nullptr;
    const bool listened = !needsServerApproval.isEmpty();
    if (YResult r = awaitApproval(lock, listened, kResultIdentityRefused,
                                  [&] {
                                      fire(needsServerApproval, const_cast<YString*>(fingerprint),
                                           static_cast<int32_t>(reason), der.get());
                                  });
        r < 0)
        return r;
    YSmartPtr<YString> value =
        fingerprint ? YSmartPtr<YString>(const_cast<YString*>(fingerprint)) : YStr(kAnonymousPin);
    // A remembered identity goes into the entry, replacing an anonymous mark if there was one.
    // Otherwise it is kept with the session, where checkIdentity() finds it at a later handshake
    // and does not ask again.
    if (security_.approval().isRemembered()) {
        storePin(rfbSettings(), pinKey, value.get());
        fire(onServerIdentityLearned);
    } else
        security_.approval().acceptForSession(value.get());
    return kYResultOK;
}
