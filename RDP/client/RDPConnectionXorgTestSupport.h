#pragma once
// Test support for sessions against xrdp with a real X session (Tests/Support/XrdpSessionServer):
// the server's TLS lines, the test account's login and a first frame answered whenever it comes,
// for the tests that need the session running rather than its pictures.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <mutex>
#include <string>

namespace halvane::test::rdp {

// xrdp's [Globals] lines for TLS with the test certificate and 32-bit fast-path updates, then its
// [Channels] section with the lines given.
inline std::string xrdpTlsGlobals(const std::string& channels)
{
    return "security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
           "\nmax_bpp=32\nuse_fastpath=both\nallow_channels=true\n\n[Channels]\n" + channels;
}

// The entry logs in as the server's test account.
inline void xrdpLogin(RDPSettings* entry)
{
    entry->setValueForKey(YStr(XrdpSessionServer::kUser).get(), YStr("rdp.username").get());
    entry->setValueForKey(YStr(XrdpSessionServer::kPassword).get(), YStr("rdp.password").get());
}

class RDPFirstFrameAnswer : public YObject {
public:
    YClassName className() const override { return "RDPFirstFrameAnswer"; }
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }
};

// Starts the session with its first frame answered by the object given (kept by the caller while
// the session runs) and continues it once it has logged in; false when the start fails or the
// login does not come within the bound.
inline bool startAnsweringFirstFrame(RDPTestSession& session, RDPFirstFrameAnswer* answer, double seconds = 60.0)
{
    {
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.connection->onFramebufferValidated.addSynchronous(answer, &RDPFirstFrameAnswer::validated);
    }
    if (session.connection->start() != 0 || !session.recorder->waitFor("auth 0", seconds)) return false;
    session.connection->continueWithInit();
    return true;
}

} // namespace halvane::test::rdp
