// What the stack asks of the session while it connects: the settings record from the entry, the
// credentials and the acceptance of a certificate the system does not trust; and the questions the
// session asks the user interface, with their answers.

#include "RDP/client/RDPCertStore.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPConnection.h"
#include "RDP/client/cliprdrPlugin.h"
#include "RDP/core/RdpInstance.h"

#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/SSLStream/YSSLCertificate.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

namespace {

constexpr const char* kRDPConnectionOpsTag = "RDPConnection";

bool rdpConnectionOpsEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

// The bytes to pin: a TLS certificate's DER form, the key blob of standard security, or for a
// session without encryption (no key at all) the text "unencrypted", which no key is.
YSmartPtr<YData> rdpConnectionOpsCertificateBytes(YObject* certificate)
{
    if (YSSLCertificate* tls = YCastPtr<YSSLCertificate>(certificate)) return tls->derData();
    // A null key is returned as it is, and acceptServerCertificate then refuses the server.
    YSmartPtr<YData> key = YCast<YData>(certificate);
    if (key && key->length() == 0) {
        static const char kUnencrypted[] = "unencrypted";
        // The terminating zero is left out, so 11 bytes are pinned. These bytes are kept in
        // entries: with another text, servers accepted before would be asked about again.
        return YData::dataWithBytes(kUnencrypted, sizeof kUnencrypted - 1);
    }
    return key;
}

} // namespace

int32_t RDPConnection::prepareSession(YObject*, double)
{
    Lock lock(sessionMutex());
    YLog(kRDPConnectionOpsTag, this, kYLogLevelDebug, "preconnect");
    // Without an instance there are no settings to fill, so this counts as cancelled too.
    if (lifecycle_.isCancelled() || !attempt_.instance()) return kYResultCancelled;
    rdpClientSettings* s = attempt_.settings();
    applyEntrySettingsLocked(lock, s);
    // Looked at again before any channel is loaded, so a cancel that came in meanwhile stops the
    // setup here.
    if (lifecycle_.isCancelled()) return kYResultCancelled;
    loadChannelPlugins(s);
    loadDynamicChannels(s);
    setUpAudioSession(s);
    if (YSmartPtr<RDPSVCPlugin> devices = deviceRedirectionPlugin(rdpSettings(), YSystemDirectories::instance().get()))
        attempt_.channels()->loadPlugin(s, devices.get());
    // The audio output that device redirection needs beside it, once that has registered.
    loadSoundCompanion(s);
    // Comes after the loads above, so that the channel manager has this attempt's plugins by then.
    attempt_.channels()->pre_connect(attempt_.instance().get());
    return lifecycle_.isCancelled() ? kYResultCancelled : 0;
}

void RDPConnection::loadChannelPlugins(rdpClientSettings* s)
{
    // The clipboard keys say what the new server offers once its clipboard is ready.
    if (RDPSettings* entry = rdpSettings()) {
        // Cleared before the clipboard plugin is loaded, so values from an earlier connection do
        // not linger and nothing set later is wiped.
        entry->setClipboardAutoSyncAvailable(false);
        entry->setClipboardAutoSyncEnabled(false);
        entry->setClipboardCanSendPromises(false);
        entry->setClipboardCanUserRequest(false);
        entry->setClipboardCanUserSend(false);
    }
    attempt_.channels()->loadPlugin(s, YMake<cliprdrPlugin>().get());
    loadSoundPlugin(s);
}

// Asks only when the user name or the password is missing; an empty domain alone raises no
// question. The answer arrives through setCredentials, which writes it to the entry, so all three
// values are read from there again and not from the copies made before the question. What the user
// left empty is passed on without a second question. The outputs are set only when this returns
// true.
bool RDPConnection::askCredentials(YSmartPtr<YString>* username, YSmartPtr<YString>* password,
                                   YSmartPtr<YString>* domain)
{
    Lock lock(sessionMutex());
    RDPSettings* entry = rdpSettings();
    if (!lifecycle_.isCancelled() && entry) {
        YSmartPtr<YString> user = entry->stringForKey(YStr("rdp.username").get());
        YSmartPtr<YString> pass = entry->stringForKey(YStr("rdp.password").get());
        if (rdpConnectionOpsEmpty(user.get()) || rdpConnectionOpsEmpty(pass.get())) {
            YSmartPtr<YString> dom = entry->stringForKey(YStr("rdp.domain").get());
            askAndWait(lock, Question::kCredentials,
                       [&] { fire(onCredentialsRequest, user.get(), pass.get(), dom.get()); });
        }
    }
    // A cancel also ends the wait, so it is checked here whether or not a question was asked.
    if (lifecycle_.isCancelled() || !entry) {
        YLog(kRDPConnectionOpsTag, this, kYLogLevelDebug, "auth fail, not asked");
        return false;
    }
    *username = entry->stringForKey(YStr("rdp.username").get());
    *password = entry->stringForKey(YStr("rdp.password").get());
    *domain = entry->stringForKey(YStr("rdp.domain").get());
    return true;
}

// Accepts at once when the bytes stored for this host and port equal the offered ones. Otherwise
// the user is asked, and the event's last argument tells a changed certificate (true, another one
// is stored) from a new one (false). A cancel, a missing entry, an endpoint of another type or
// absent bytes all refuse.
bool RDPConnection::acceptServerCertificate(YObject* endpoint, YObject* certificate, int32_t)
{
    Lock lock(sessionMutex());
    RDPSettings* entry = rdpSettings();
    YHostEndpoint* target = YCastPtr<YHostEndpoint>(endpoint);
    YSmartPtr<YData> offered = rdpConnectionOpsCertificateBytes(certificate);
    if (lifecycle_.isCancelled() || !entry || !target || !offered) return false;
    YSmartPtr<YString> host = target->host();
    const int64_t port = target->port();
    YLog(kRDPConnectionOpsTag, this, kYLogLevelInfo, "host %s port %d", YUTF8OrEmpty(host.get()), int(port));
    YLogObject(kRDPConnectionOpsTag, this, kYLogLevelInfo, certificate);
    const YSmartPtr<YString> storeKey = YStr("rdp.certStore");
    YSmartPtr<RDPCertStore> store = YMake<RDPCertStore>(entry->valueForKey(storeKey.get()).get());
    YSmartPtr<YData> stored = store->certificate(host.get(), port);
    if (stored && stored->isEqual(offered.get())) return true;
    // Nobody to ask: a certificate nobody accepted is refused (the entry can say to ignore them).
    if (onCertificateCheck.isEmpty()) {
        YLog(kRDPConnectionOpsTag, this, kYLogLevelInfo, "no one to accept the certificate: refused");
        return false;
    }
    askAndWait(lock, Question::kCertificate,
               [&] { fire(onCertificateCheck, host.get(), certificate, stored != nullptr); });
    // The end of the wait is no consent, as a cancel ends it too; only the acceptance recorded by
    // acceptCertificate counts, and nothing is stored without it.
    const bool accepted = questions_.takeCertificateAccepted();
    if (lifecycle_.isCancelled() || !accepted) return false;
    store->setCertificate(offered.get(), host.get(), port);
    // Written back before the event fires, so a listener that reads the entry finds the new
    // certificate.
    entry->setValueForKey(store->dictionary().get(), storeKey.get());
    fire(onServerIdentityLearned);
    return true;
}

void RDPConnection::acceptCertificate()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // An acceptance that questions_ does not take wakes nobody.
    if (!questions_.acceptCertificate()) return;
    lifecycle_.answered();
}

// The entry is filled before the question is answered, because askCredentials reads it as soon as
// it wakes. The question is answered even without an entry, so the session thread is not left
// waiting.
void RDPConnection::setCredentials(const YString* username, const YString* password, const YString* domain,
                                   bool save)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setValueForKey(const_cast<YString*>(username), YStr("rdp.username").get());
        entry->setValueForKey(const_cast<YString*>(password), YStr("rdp.password").get());
        entry->setValueForKey(const_cast<YString*>(domain), YStr("rdp.domain").get());
        entry->setNeedStoreAuth(save);
    }
    answer(Question::kCredentials);
}

// Uses keys and a question of its own, so it neither overwrites the server's credentials nor ends
// a wait for them.
void RDPConnection::setGatewayCredentials(const YString* username, const YString* password, const YString* domain)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (RDPSettings* entry = rdpSettings()) {
        entry->setValueForKey(const_cast<YString*>(username), YStr("rdp.tsgUsername").get());
        entry->setValueForKey(const_cast<YString*>(password), YStr("rdp.tsgPassword").get());
        entry->setValueForKey(const_cast<YString*>(domain), YStr("rdp.tsgDomain").get());
    }
    answer(Question::kGatewayCredentials);
}

// The caller holds the lock, and waitForAnswer gets its mutex because the answering methods need
// to take it meanwhile. The result tells only whether the session was cancelled, not what was
// answered.
YResult RDPConnection::askAndWait(Lock& lock, Question question, const std::function<void()>& fireEvent)
{
    // Marked as pending before the event fires: the other way round, an early answer would be
    // overwritten and the wait would not end.
    questions_.ask(question);
    fireEvent();
    lifecycle_.waitForAnswer(*lock.mutex(), [&] { return !questions_.isPending(question); });
    // After a cancel the question may still be open; this closes it.
    questions_.answer(question);
    return lifecycle_.isCancelled() ? kYResultCancelled : kYResultOK;
}

// Callers hold the session mutex. The question is closed before the wake-up, so the waiting
// condition finds it answered; a thread waiting for another question goes on waiting.
void RDPConnection::answer(Question question)
{
    questions_.answer(question);
    lifecycle_.answered();
}

void RDPConnection::resetQuestions()
{
    questions_.reset();
}
