// The RDP side of the screenshot command: the entry's credentials and colour, the questions only
// the terminal can answer (a password, a certificate nothing trusts), and the watch on the paints
// that tells when the first screen is whole.

#include "HVScreenshotCommand.h"
#include "HVTerminal.h"

#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVRDPServerIdentity.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionPaints.h"
#include "Engine/RemoteConnection/MHVRemoteConnectionRDP.h"
#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <algorithm>
#include <optional>
#include <string.h>
#include <strings.h>

namespace {

// A part of the URL percent-escaped there; one whose escapes do not decode is taken as written.
YSmartPtr<YString> hvScreenshotRDPDecoded(YSmartPtr<YString> part)
{
    if (!part || part->length() == 0) return nullptr;
    YSmartPtr<YString> decoded = part->stringByReplacingPercentEscapes();
    return decoded ? decoded : part;
}

bool hvScreenshotRDPEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

// The terminal's question about a server the system cannot vouch for, and the lines that end the
// job when it cannot be asked or is refused.
struct HVScreenshotRDPQuestion {
    std::string text;
    std::string unaskable;
    std::string refused;
};

std::string hvScreenshotRDPDetailsText(const HVCertificateDetails& details)
{
    return "  Subject: " + details.subject + "\n  Issuer: " + details.issuer + "\n  Valid from " +
           details.notBefore + " to " + details.notAfter + "\n  SHA-256: " + details.sha256Fingerprint + "\n";
}

// The question for what the server offered; none when it cannot be read.
std::optional<HVScreenshotRDPQuestion> hvScreenshotRDPQuestionFor(YObject* certificate, const YString* host,
                                                                  bool changed)
{
    const std::string name = YUTF8OrEmpty(host);
    const HVRDPServerIdentity identity = HVRDPServerIdentity::of(certificate);
    switch (identity.kind) {
    case HVRDPServerIdentity::Kind::unreadable:
        return std::nullopt;
    case HVRDPServerIdentity::Kind::tlsCertificate:
        return HVScreenshotRDPQuestion{
            (changed ? "The certificate of " + name + " is not the one accepted before for it.\n"
                     : "The certificate of " + name + " is not trusted.\n") +
                hvScreenshotRDPDetailsText(*identity.details),
            "the server's certificate is not trusted (SHA-256 " + identity.fingerprint +
                ") and there is no terminal to ask",
            "the server's certificate was not accepted"};
    case HVRDPServerIdentity::Kind::unencrypted:
        return HVScreenshotRDPQuestion{
            "The session with " + name +
                " would not be encrypted at all: what is typed and shown can be read and "
                "changed on the way.\n",
            "the session would not be encrypted and there is no terminal to ask",
            "the unencrypted session was not accepted"};
    case HVRDPServerIdentity::Kind::standardSecurity:
        break;
    }
    std::string text = name + " uses standard RDP security, not TLS: the server cannot prove its identity.\n";
    if (changed) text += "Its key is not the one accepted before for it.\n";
    text += identity.details ? hvScreenshotRDPDetailsText(*identity.details)
                             : "  SHA-256 of its key: " + identity.fingerprint + "\n";
    return HVScreenshotRDPQuestion{text,
                                   "the server cannot prove its identity (standard RDP security, SHA-256 " +
                                       identity.fingerprint + ") and there is no terminal to ask",
                                   "the server's standard RDP security was not accepted"};
}

} // namespace

bool HVScreenshotCommand::prepareRDP(RDPSettings* entry, const YURL* url)
{
    entry->setInt(32, YStr("rdp.colorDepth").get());
    const YSmartPtr<YString> userKey = YStr("rdp.username"), passwordKey = YStr("rdp.password");
    if (YSmartPtr<YString> user = hvScreenshotRDPDecoded(url->user()))
        entry->setValueForKey(user.get(), userKey.get());
    if (YSmartPtr<YString> password = hvScreenshotRDPDecoded(url->password()))
        entry->setValueForKey(password.get(), passwordKey.get());
    // A user without a password is asked for it before connecting: the server logs the user in
    // with what the client sends at the start, and would otherwise show its own login screen.
    YSmartPtr<YString> user = entry->stringForKey(userKey.get());
    YSmartPtr<YString> password = entry->stringForKey(passwordKey.get());
    if (!hvScreenshotRDPEmpty(user.get()) && hvScreenshotRDPEmpty(password.get())) {
        std::string typed;
        if (!HVTerminal::askHidden("Password: ", &typed)) {
            fail("the URL holds no password for the user and there is no terminal to ask for it");
            return false;
        }
        password = YString::stringWithUTF8String(typed.c_str());
        ::explicit_bzero(typed.data(), typed.size());
        if (!password) {
            fail("the password is not valid UTF-8");
            return false;
        }
        entry->setValueForKey(password.get(), passwordKey.get());
    }
    paints_.clear();
    return true;
}

void HVScreenshotCommand::watchPaints()
{
    if (MHVRemoteConnectionPaints* paints = YCastPtr<MHVRemoteConnectionPaints>(session_.get()))
        paints->setPaintObserver([this](const YIntRect& rect) { painted(rect); });
}

void HVScreenshotCommand::painted(const YIntRect& rect)
{
    paints_.painted(rect);
}

void HVScreenshotCommand::sessionSizeChanged(HVRemoteConnection*, int64_t width, int64_t height)
{
    paints_.sizeChanged(width, height);
}

bool HVScreenshotCommand::rdpPictureReady()
{
    // The screen's size is read under the layer's lock before the paint lock is taken: the
    // session reports paints holding the layer's lock.
    const YIntSize size = picture_.screenSize();
    return paints_.isReady(size);
}

void HVScreenshotCommand::sessionCertificateCheck(HVRemoteConnection* session, YString* host,
                                                  YObject* certificate, bool changed)
{
    MHVRemoteConnectionRDP* rdp = YCastPtr<MHVRemoteConnectionRDP>(session);
    if (!rdp || done_) return;
    const std::optional<HVScreenshotRDPQuestion> question =
        hvScreenshotRDPQuestionFor(certificate, host, changed);
    if (!question) {
        fail("the server's certificate cannot be read; not accepted");
        return;
    }
    std::string answer;
    if (!HVTerminal::askLine(question->text, "Type yes to accept it and go on: ", &answer)) {
        fail(question->unaskable);
        return;
    }
    if (strcasecmp(answer.c_str(), "yes") != 0) {
        fail(question->refused);
        return;
    }
    rdp->acceptCertificate();
}

void HVScreenshotCommand::sessionCredentialsRequest(HVRemoteConnection* session, YString* username, YString*,
                                                    YString* domain)
{
    MHVRemoteConnectionRDP* rdp = YCastPtr<MHVRemoteConnectionRDP>(session);
    if (!rdp || done_) return;
    YSmartPtr<YString> user = username;
    std::string typed;
    if (hvScreenshotRDPEmpty(user.get())) {
        if (!HVTerminal::askLine("", "User name: ", &typed)) {
            fail("the server wants a user name and there is no terminal to ask for it");
            return;
        }
        user = YString::stringWithUTF8String(typed.c_str());
    }
    if (!HVTerminal::askHidden("Password: ", &typed)) {
        fail("the server wants a password and there is no terminal to ask for it");
        return;
    }
    YSmartPtr<YString> password = YString::stringWithUTF8String(typed.c_str());
    ::explicit_bzero(typed.data(), typed.size());
    if (!user || !password) {
        fail("the user name or password is not valid UTF-8");
        return;
    }
    rdp->setCredentials(user.get(), password.get(), domain, false);
}
