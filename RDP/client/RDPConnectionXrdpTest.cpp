// The RDP session against xrdp's login window (no session manager): over TLS with the test CA's
// certificate and over standard security, the certificate question and its store, the events up
// to the first painted frame, the framebuffer over the GDI's screen, the connection information,
// cancel during a question, and a refused port.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/client/YBitmapRDPGDI.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/gdi/RdpGdi.h"
#include "Engine/ServerList/RDPFileImport.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

// Converts the PEM file with the openssl tool, writes the result beside it as pem + ".der" and
// reads that back as bytes. A failing command gives an empty vector, so a caller must check for
// empty before comparing.
std::vector<uint8_t> rdpConnectionXrdpDer(const std::string& pem)
{
    const std::string out = pem + ".der";
    if (std::system(("openssl x509 -in '" + pem + "' -outform DER -out '" + out + "'").c_str()) != 0) return {};
    std::ifstream file(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A test that needs a server calls startXrdp first, since url(), storeKey() and
// storedCertificate() read the port from xrdp, which is null until then. Sessions are locals of
// the test bodies, so they are gone before the fixture destroys the server.
class RDPConnectionXrdpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }
    // The server counts as started when start() returns an empty string. The key file stays
    // server.key whatever certificate is named, so a certificate passed here must have been made
    // for that key.
    void startXrdp(const std::string& security, const std::string& certificate = "server")
    {
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        // The security text goes in ahead of the [Xvnc] header, so it may hold several lines of
        // the global section, as "security_layer=rdp\ncrypt_level=high" does. With "ask" for user
        // and password xrdp shows its login window, the picture these tests wait for.
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki(certificate + ".pem") + "\nkey_file=" +
                              rdpPki("server.key") + "\n" + security +
                              "\nmax_bpp=32\nuse_fastpath=both\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\n"
                              "password=ask\nip=127.0.0.1\nport=-1"),
                  "");
    }
    std::string url() const { return "rdp://127.0.0.1:" + std::to_string(xrdp->port()); }
    std::string storeKey() const { return "127.0.0.1:" + std::to_string(xrdp->port()); }

    // Looks in a copy of the session's settings and returns null when the settings, the store or
    // the entry for this server is missing, so a null result means that nothing is stored.
    YSmartPtr<YData> storedCertificate(RDPTestSession& session)
    {
        YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
        YSmartPtr<YDictionary> store = copy ? copy->dictionaryForKey(YStr("rdp.certStore").get()) : nullptr;
        return store ? store->objectForKeyAs<YData>(YStr(storeKey().c_str()).get()) : nullptr;
    }

    std::unique_ptr<halvane::test::XrdpServer> xrdp;
};

// The session stops twice on the way to its first frame: at the certificate question until
// acceptCertificate, and after login until continueWithInit. The waits between the calls keep each
// answer behind its question.
TEST_F(RDPConnectionXrdpTest, OverTlsAnUnknownCertificateIsAskedStoredAndThenKnown)
{
    startXrdp("security_layer=tls");
    // Declared outside the block so that the store outlives the first session and can be given to
    // the second.
    YSmartPtr<YDictionary> store;
    {
        RDPTestSession session(url());
        ASSERT_TRUE(session.rdp);
        EXPECT_FALSE(session.connection->connectionInfo());
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("certificate 127.0.0.1 new")) << session.recorder->all();
        // The question is raised on the session's own thread, not on the one that called start().
        EXPECT_EQ(session.recorder->threadOf("certificate 127.0.0.1 new"), "RDPConnection");
        EXPECT_FALSE(storedCertificate(session)) << "nothing stored before it is accepted";
        session.rdp->acceptCertificate();
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        // Login alone must not bring the first frame; the session holds there until the next line
        // lets it go on.
        EXPECT_FALSE(session.recorder->seen("validated"));
        session.connection->continueWithInit();
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        EXPECT_EQ(session.recorder->countOf("progress "), 1u);

        YSmartPtr<YData> stored = storedCertificate(session);
        ASSERT_TRUE(stored);
        // The store holds the DER encoding, so the PEM file is converted before the bytes are
        // compared. The check for empty keeps a failed conversion from looking like a wrong
        // certificate.
        const std::vector<uint8_t> der = rdpConnectionXrdpDer(rdpPki("server.pem"));
        ASSERT_FALSE(der.empty());
        EXPECT_TRUE(stored->isEqual(YData::dataWithBytes(der.data(), der.size()).get()));

        // The framebuffer shows the GDI's own screen: xrdp's login window, more than one colour.
        YSmartPtr<RFBFramebuffer> framebuffer = session.rdp->framebuffer();
        YSmartPtr<rdpGdi> gdi = session.rdp->gdi();
        ASSERT_TRUE(framebuffer && gdi);
        YBitmapRDPGDI* bitmap = YCastPtr<YBitmapRDPGDI>(framebuffer->bitmap());
        ASSERT_TRUE(bitmap);
        // Compares the pointers, not the colours: the bitmap has to use the GDI's own pixel memory
        // and not a copy of it.
        EXPECT_EQ(bitmap->pixels(), gdi->primaryPixels);
        EXPECT_EQ(framebuffer->size(), (YIntSize{1024, 768}));
        EXPECT_TRUE(framebuffer->isComplete());

        YSmartPtr<YDictionary> info = session.connection->connectionInfo();
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->objectForKey(YStr("kRemoteConnectionRDPTransportLayer").get())->isEqual(YStr("TCP").get()));
        EXPECT_TRUE(info->objectForKey(YStr("kRemoteConnectionEncryption").get())->isEqual(YStr("TLS").get()));
        YSmartPtr<YNumber> in = info->objectForKeyAs<YNumber>(YStr("kRemoteConnectionTotalBytesIn").get());
        ASSERT_TRUE(in);
        // A loose lower bound. The login window has been received by now, so a working counter is
        // well past it.
        EXPECT_GT(in->unsignedLongLongValue(), 1000u);
        // Fetched while the first session still exists; the block's end destroys it.
        store = session.connection->settingsCopy()->dictionaryForKey(YStr("rdp.certStore").get());
    }
    // The next session with that store is not asked.
    RDPTestSession again(url(), [&](RDPSettings* entry) { entry->setValueForKey(store.get(), YStr("rdp.certStore").get()); });
    ASSERT_EQ(again.connection->start(), 0);
    ASSERT_TRUE(again.recorder->waitFor("auth 0")) << again.recorder->all();
    // The test CA is not trusted in this test, so the stored certificate alone keeps the question
    // away. In the first session the question came before "auth 0", so having reached that event
    // makes its absence conclusive.
    EXPECT_FALSE(again.recorder->seen("certificate 127.0.0.1 new"));
    EXPECT_FALSE(again.recorder->seen("certificate 127.0.0.1 changed"));
}

// An entry for the same host and port with other bytes must be reported as changed, not as new,
// and cancelling must leave that entry as it was.
TEST_F(RDPConnectionXrdpTest, AnotherCertificateAsksAsChangedAndCancelStoresNothing)
{
    startXrdp("security_layer=tls", "selfsigned");
    // Twelve bytes of plain text, without the terminating zero, which cannot equal any
    // certificate.
    YSmartPtr<YData> old = YData::dataWithBytes("not this one", 12);
    YSmartPtr<YDictionary> store = YDictionary::dictionaryWithObjectForKey(old.get(), YStr(storeKey().c_str()).get());
    RDPTestSession session(url(), [&](RDPSettings* entry) { entry->setValueForKey(store.get(), YStr("rdp.certStore").get()); });
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("certificate 127.0.0.1 changed")) << session.recorder->all();
    // A wake that is not the answer does not accept (continueWithInit answers another question).
    session.connection->continueWithInit();
    YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
    // Fetched before cancel() so that the test holds its own reference to join on, whatever the
    // session does with its thread while ending.
    YSmartPtr<YThread> thread = session.rdp->thread();
    session.connection->cancel();
    // Once the thread has ended it can record nothing more, so the checks for events that must not
    // appear are final.
    thread->join();
    EXPECT_TRUE(storedCertificate(session)->isEqual(old.get()));
    EXPECT_EQ(session.recorder->countOf("error"), 0u) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("auth 0"));
}

TEST_F(RDPConnectionXrdpTest, AnImportedRemoteAppFileConnectsToTheWholeDesktop)
{
    startXrdp("security_layer=tls");
    // With the test CA trusted no certificate question comes up, and the session runs straight to
    // "auth 0".
    halvane::test::rdp::TrustTestCa trust;
    // An .rdp file asking for RemoteApp, with and without a program, whose name may be as long as
    // the form takes; what the user allows of it lands in the entry.
    for (const std::string& program : {std::string(), std::string(16000, 'p')}) {
        SCOPED_TRACE(program.size());
        std::string file = "full address:s:127.0.0.1:" + std::to_string(xrdp->port()) + "\nremoteapplicationmode:i:1\n";
        if (!program.empty()) file += "remoteapplicationprogram:s:" + program + "\n";
        YSmartPtr<RFBServerSettings> imported;
        YSmartPtr<YDictionary> heldBack;
        // importData returns 0 on success and hands back separately the settings it did not apply
        // by itself. Applying them below plays the user who allows them.
        ASSERT_EQ(RDPFileImport::importData(YStr("app.rdp").get(), YData::dataWithBytes(file.data(), file.size()).get(),
                                            &imported, nullptr, &heldBack),
                  0);
        ASSERT_TRUE(imported);
        if (heldBack) RDPFileImport::applyHeldBack(imported.get(), heldBack.get());
        // Without this check an import that dropped the mode would let the rest pass as an
        // ordinary desktop session.
        ASSERT_TRUE(imported->boolForKey(YStr("rdp.remoteAppMode").get()));
        // Copies just the two RemoteApp keys into the entry, which otherwise keeps the test's own
        // address. A key without a value is left unset, as can happen to the program in the first
        // round, whose file has no line for it.
        RDPTestSession session(url(), [&](RDPSettings* entry) {
            for (const char* key : {"rdp.remoteAppMode", "rdp.remoteAppProgram"})
                if (YSmartPtr<YObject> value = imported->valueForKey(YStr(key).get()))
                    entry->setValueForKey(value.get(), YStr(key).get());
        });
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        session.connection->continueWithInit();
        // The server paints its desktop (here its login window) as it does for any other entry.
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        YSmartPtr<RFBFramebuffer> framebuffer = session.rdp->framebuffer();
        ASSERT_TRUE(framebuffer);
        // The whole desktop, not the area of one program's window.
        EXPECT_EQ(framebuffer->size(), (YIntSize{1024, 768}));
        EXPECT_TRUE(framebuffer->isComplete());
        // xrdp notes a client that asks for RemoteApp; this one never does.
        EXPECT_EQ(xrdp->daemon().readFile("xrdp.log").find("Remote Application Integrated Locally"), std::string::npos);
    }
}

TEST_F(RDPConnectionXrdpTest, ACertificateOfATrustedCaIsNeverAskedAbout)
{
    startXrdp("security_layer=tls");
    // Declared before the session, so it is destroyed after it and the CA stays trusted for the
    // session's whole life.
    halvane::test::rdp::TrustTestCa trust;
    RDPTestSession session(url());
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    EXPECT_EQ(session.recorder->countOf("certificate"), 0u);
}

// With nobody to ask, the session must end with an error and not accept the certificate silently.
TEST_F(RDPConnectionXrdpTest, WithoutAHandlerAnUnknownCertificateIsRefused)
{
    startXrdp("security_layer=tls");
    RDPTestSession session(url());
    {
        // Empties the handler list before start(), under the session mutex, so the session thread
        // cannot reach the question while a handler is still attached.
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.rdp->onCertificateCheck.clear();
    }
    // start() still returns 0, because the refusal happens later on the session thread and arrives
    // as an event.
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("error -3013")) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("auth 0"));
}

// Standard security raises the same certificate question as TLS and stores the answer in the same
// place; what differs is the encryption reported in the connection information.
TEST_F(RDPConnectionXrdpTest, StandardSecurityAtHighLevelIs128Bit)
{
    startXrdp("security_layer=rdp\ncrypt_level=high");
    RDPTestSession session(url());
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("certificate 127.0.0.1 new")) << session.recorder->all();
    session.rdp->acceptCertificate();
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->objectForKey(YStr("kRemoteConnectionEncryption").get())->isEqual(YStr("128 bit").get()));
    EXPECT_TRUE(storedCertificate(session));
}

// No server is started here, so the address is built from a free port and not with url(), which
// would read the null xrdp. The failure comes as an event after a successful start().
TEST_F(RDPConnectionXrdpTest, ARefusedPortIsAConnectionError)
{
    const int port = halvane::test::freeLoopbackPort();
    RDPTestSession session("rdp://127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("error -104")) << session.recorder->all();
}

// After "validated" the session waits for a second continueWithInit, which this test never gives.
// cancel() has to wake that wait, or the join below would hang.
TEST_F(RDPConnectionXrdpTest, CancelWhileTheFirstFrameWaitsEndsTheThreadWithoutAnError)
{
    startXrdp("security_layer=tls");
    RDPTestSession session(url());
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("certificate 127.0.0.1 new"));
    session.rdp->acceptCertificate();
    ASSERT_TRUE(session.recorder->waitFor("auth 0"));
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated"));
    YSmartPtr<YThread> thread = session.rdp->thread();
    session.connection->cancel();
    thread->join();
    EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(session.recorder->countOf("error"), 0u) << session.recorder->all();
    // The first frame was never answered, so nothing of it may have reached the renderer.
    EXPECT_FALSE(session.renderer->hasContent());
}

} // namespace
