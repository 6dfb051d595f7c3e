// What the stack asks of the session while it connects: the settings record from the entry, the
// credentials and the acceptance of a certificate the system does not trust.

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
    YSmartPtr<YData> key = YCast<YData>(certificate);
    if (key && key->length() == 0) {
        static const char kUnencrypted[] = "unencrypted";
        return YData::dataWithBytes(kUnencrypted, sizeof kUnencrypted - 1);
    }
    return key;
}

} // namespace

int32_t RDPConnection::prepareSession(YObject*, double)
{
    Lock lock(sessionMutex());
    YLog(kRDPConnectionOpsTag, this, kYLogLevelDebug, "preconnect");
    if (lifecycle_.isCancelled() || !instance_) return kYResultCancelled;
    rdpClientSettings* s = instance_->context->settings;
    applyEntrySettingsLocked(lock, s);
    if (lifecycle_.isCancelled()) return kYResultCancelled;
    loadChannelPlugins(s);
    loadDynamicChannels(s);
    setUpAudioSession(s);
    if (YSmartPtr<RDPSVCPlugin> devices = deviceRedirectionPlugin(rdpSettings(), YSystemDirectories::instance().get()))
        chanMan_->loadPlugin(s, devices.get());
    // The audio output that device redirection needs beside it, once that has registered.
    loadSoundCompanion(s);
    chanMan_->pre_connect(instance_.get());
    return lifecycle_.isCancelled() ? kYResultCancelled : 0;
}

void RDPConnection::loadChannelPlugins(rdpClientSettings* s)
{
    // The clipboard keys say what the new server offers once its clipboard is ready.
    if (RDPSettings* entry = rdpSettings()) {
        entry->setClipboardAutoSyncAvailable(false);
        entry->setClipboardAutoSyncEnabled(false);
        entry->setClipboardCanSendPromises(false);
        entry->setClipboardCanUserRequest(false);
        entry->setClipboardCanUserSend(false);
    }
    chanMan_->loadPlugin(s, YMake<cliprdrPlugin>().get());
    loadSoundPlugin(s);
}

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
            credentialsQuestion_.pending = true;
            fire(onCredentialsRequest, user.get(), pass.get(), dom.get());
            waitForAnswer(lock, credentialsQuestion_);
        }
    }
    if (lifecycle_.isCancelled() || !entry) {
        YLog(kRDPConnectionOpsTag, this, kYLogLevelDebug, "auth fail, not asked");
        return false;
    }
    *username = entry->stringForKey(YStr("rdp.username").get());
    *password = entry->stringForKey(YStr("rdp.password").get());
    *domain = entry->stringForKey(YStr("rdp.domain").get());
    return true;
}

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
    certificateAccepted_ = false;
    certificateQuestion_.pending = true;
    fire(onCertificateCheck, host.get(), certificate, stored != nullptr);
    waitForAnswer(lock, certificateQuestion_);
    if (lifecycle_.isCancelled() || !certificateAccepted_) return false;
    certificateAccepted_ = false;
    store->setCertificate(offered.get(), host.get(), port);
    entry->setValueForKey(store->dictionary().get(), storeKey.get());
    return true;
}
