// The Schannel package: a TLS handshake driven through tokens against openssl s_server on a free
// loopback port, and against its own server role; its attributes and refusals.

#include "RDP/portability/sspi/Schannel.h"
#include "RDP/portability/sspi/SchannelTls.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <memory>

namespace {

using Bytes = std::vector<uint8_t>;

// One end of a handshake, client or server, with its own credentials and context handles. Tests
// pass the bytes from one step to a socket or to another side.
class SchannelSide {
public:
    explicit SchannelSide(bool server) : server_(server)
    {
        sspi_GlobalInit();
        sec_handle_reset(&context_);
        acquired_ = AcquireCredentialsHandleA(nullptr, const_cast<char*>("Schannel"),
                                              server ? SECPKG_CRED_INBOUND : SECPKG_CRED_OUTBOUND, nullptr, nullptr,
                                              nullptr, nullptr, &credentials_, nullptr);
    }
    ~SchannelSide()
    {
        // The context goes first and the credentials after it. Each is released only if it was
        // made, because a refused step leaves no context behind.
        if (sec_handle_get_context(&context_)) DeleteSecurityContext(&context_);
        if (sec_handle_get_context(&credentials_)) FreeCredentialsHandle(&credentials_);
    }
    SECURITY_STATUS acquired() const { return acquired_; }
    PCredHandle credentials() { return &credentials_; }
    PCtxtHandle context() { return &context_; }

    // Wraps one handshake call in single-token descriptors. A null input means no input descriptor
    // at all, which a client accepts and a server refuses; an empty vector means a token of zero
    // bytes. The default room is the package's cbMaxToken.
    SECURITY_STATUS step(const Bytes* input, Bytes* out, ULONG room = 24576)
    {
        Bytes in = input ? *input : Bytes();
        SecBuffer inBuffer{ULONG(in.size()), SECBUFFER_TOKEN, in.data()};
        SecBufferDesc inDesc{0, 1, &inBuffer};
        // At least one byte, so that data() gives a real pointer even when room is 0.
        Bytes space(room ? room : 1);
        SecBuffer outBuffer{room, SECBUFFER_TOKEN, space.data()};
        SecBufferDesc outDesc{0, 1, &outBuffer};
        // The first call passes a null context and receives the new one in context_; later calls
        // pass context_ itself.
        const bool have = sec_handle_get_context(&context_) != nullptr;
        SECURITY_STATUS status;
        if (server_)
            status = AcceptSecurityContext(&credentials_, have ? &context_ : nullptr, input ? &inDesc : nullptr, 0, 0,
                                           &context_, &outDesc, nullptr, nullptr);
        else
            status = InitializeSecurityContextA(&credentials_, have ? &context_ : nullptr, nullptr, 0, 0, 0,
                                                input ? &inDesc : nullptr, 0, &context_, &outDesc, nullptr, nullptr);
        // A refused step can leave cbBuffer at its old value: with room 16 and
        // SEC_E_INSUFFICIENT_MEMORY, out becomes 16 zero bytes. Look at the status before using
        // out.
        out->assign(space.begin(), space.begin() + (outBuffer.cbBuffer <= room ? outBuffer.cbBuffer : 0));
        return status;
    }

    // Reaches behind the handle to inspect the OpenSSL objects. Null until a step has created the
    // context.
    SchannelContext* tls() { return static_cast<SchannelContext*>(sec_handle_get_context(&context_)); }

private:
    bool server_;
    CredHandle credentials_{};
    CtxtHandle context_{};
    SECURITY_STATUS acquired_ = SEC_E_INTERNAL_ERROR;
};

// A key and a self-signed certificate for localhost, made by the openssl command line.
bool makeCertificate(const halvane::test::TestDaemon& folder)
{
    // The -nodes option leaves the key without a passphrase, so loading it later cannot stop at a
    // prompt.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout '" +
                                folder.path("key.pem") + "' -out '" + folder.path("cert.pem") + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The caller owns the returned descriptor and closes it; -1 means that no connection was made.
int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the peer has sent within the time-out (empty when nothing came).
Bytes receive(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 10000) <= 0) return {};
    Bytes data(65536);
    // A single read, which may hold only part of a flight. That is enough, because a step given
    // partial data returns an empty token and the caller's loop reads again.
    const ssize_t got = recv(fd, data.data(), data.size(), 0);
    data.resize(got > 0 ? size_t(got) : 0);
    return data;
}

TEST(Schannel, ClientCompletesAHandshakeWithOpensslServer)
{
    HALVANE_REQUIRE_TOOL("openssl");
    halvane::test::TestDaemon server("schannel");
    ASSERT_TRUE(makeCertificate(server));
    const int port = halvane::test::freeLoopbackPort();
    const std::string started = server.start({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                              "-key", server.path("key.pem"), "-cert", server.path("cert.pem"),
                                              "-quiet"},
                                             port);
    ASSERT_EQ(started, "");
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);

    SchannelSide client(false);
    ASSERT_EQ(client.acquired(), SEC_E_OK);
    Bytes out;
    // Created before the first step, so the lines of every step below are caught.
    auto diagnostics = std::make_unique<halvane::test::LogCapture>(); // the want-read lines of every waiting step
    // Too little room for the ClientHello keeps it for the next call.
    SECURITY_STATUS status = client.step(nullptr, &out, 16);
    EXPECT_EQ(status, SEC_E_INSUFFICIENT_MEMORY);
    // The first call already created the context, and its ClientHello still waits in the outgoing
    // channel. This call fetches it with the full room.
    status = client.step(nullptr, &out);
    ASSERT_EQ(status, SEC_I_CONTINUE_NEEDED);
    // A TLS record header takes 5 bytes and a handshake header 4, so anything over 9 has a message
    // body, and offsets 0 and 5 can be read.
    ASSERT_GT(out.size(), 9u);
    EXPECT_EQ(out[0], 0x16); // a handshake record
    EXPECT_EQ(out[5], 0x01); // holding a ClientHello
    // Each leg either sends what the last step produced or, when that was empty, waits for the
    // server. The limit of 20 ends the test if the handshake never settles.
    for (int leg = 0; leg < 20 && status == SEC_I_CONTINUE_NEEDED; ++leg) {
        if (!out.empty()) {
            ASSERT_EQ(send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
            // Stepping without input after a send is what reaches SEC_E_OK: the step that writes
            // the client's last flight still answers SEC_I_CONTINUE_NEEDED, and only one with
            // nothing left to send reports completion.
            status = client.step(nullptr, &out);
            continue;
        }
        const Bytes in = receive(fd);
        ASSERT_FALSE(in.empty()) << "the server sent nothing";
        status = client.step(&in, &out);
    }
    const std::string lines = diagnostics->messagesOf("hrdp.sspi");
    EXPECT_EQ(status, SEC_E_OK);
    EXPECT_TRUE(SSL_is_init_finished(client.tls()->ssl));
    EXPECT_GE(SSL_version(client.tls()->ssl), TLS1_2_VERSION); // the library's default versions
    EXPECT_NE(lines.find("SSL_connect error: SSL_ERROR_WANT_READ\n"), std::string::npos);
    close(fd);
}

TEST(Schannel, ServerRoleNeedsItsFilesAndThenAnswersOurClient)
{
    HALVANE_REQUIRE_TOOL("openssl");
    halvane::test::TestDaemon folder("schannel-files");
    ASSERT_TRUE(makeCertificate(folder));
    SchannelSide client(false);
    Bytes hello, answer;
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // The same hello serves both servers below, as the first refuses before it reads any input.
    ASSERT_EQ(client.step(nullptr, &hello), SEC_I_CONTINUE_NEEDED);
    {
        SchannelSide server(true);
        // The paths are process-wide, so they are cleared here rather than assumed to be unset.
        schannel_set_server_files(nullptr, nullptr);
        EXPECT_EQ(server.step(&hello, &answer), SEC_E_UNSUPPORTED_FUNCTION);
        EXPECT_EQ(server.tls(), nullptr);
    }
    schannel_set_server_files(folder.path("key.pem").c_str(), folder.path("cert.pem").c_str());
    SchannelSide server(true);
    // This refusal still creates the server's context, so the next step continues with it instead
    // of starting another.
    EXPECT_EQ(server.step(nullptr, &answer), SEC_E_INVALID_TOKEN); // the server needs the peer's bytes
    SECURITY_STATUS fromServer = server.step(&hello, &answer);
    SECURITY_STATUS fromClient = SEC_I_CONTINUE_NEEDED;
    // Both sides must report SEC_E_OK. A side that has just written its last bytes needs one more
    // step, with an empty token if need be, before it does.
    for (int leg = 0; leg < 10 && (fromServer != SEC_E_OK || fromClient != SEC_E_OK); ++leg) {
        Bytes back;
        fromClient = client.step(&answer, &back);
        fromServer = server.step(&back, &answer);
    }
    // Clears the shared paths for whatever test runs next; the finished server context does not
    // need them any more.
    schannel_set_server_files(nullptr, nullptr);
    EXPECT_EQ(fromClient, SEC_E_OK);
    EXPECT_EQ(fromServer, SEC_E_OK);
}

TEST(Schannel, AttributesAndMessageCalls)
{
    SchannelSide client(false);
    ASSERT_EQ(client.acquired(), SEC_E_OK);
    SecPkgCred_SupportedAlgs algs{};
    ASSERT_EQ(QueryCredentialsAttributesA(client.credentials(), SECPKG_ATTR_SUPPORTED_ALGS, &algs), SEC_E_OK);
    ASSERT_EQ(algs.cSupportedAlgs, 15u);
    EXPECT_EQ(algs.palgSupportedAlgs[0], 0x660Eu);
    EXPECT_EQ(algs.palgSupportedAlgs[14], 0x2203u);
    SecPkgCred_CipherStrengths strengths{};
    ASSERT_EQ(QueryCredentialsAttributesA(client.credentials(), SECPKG_ATTR_CIPHER_STRENGTHS, &strengths), SEC_E_OK);
    EXPECT_EQ(strengths.dwMinimumCipherStrength, 40u);
    EXPECT_EQ(strengths.dwMaximumCipherStrength, 256u);
    SecPkgCred_SupportedProtocols protocols{};
    // The W call looks the package up by its wide name, so this also covers the second function
    // table.
    ASSERT_EQ(QueryCredentialsAttributesW(client.credentials(), SECPKG_ATTR_SUPPORTED_PROTOCOLS, &protocols),
              SEC_E_OK);
    EXPECT_EQ(protocols.grbitProtocol, 0xC00000F0u);
    // A number outside the three handled attributes ends in the default case.
    EXPECT_EQ(QueryCredentialsAttributesA(client.credentials(), 89, &protocols), SEC_E_UNSUPPORTED_FUNCTION);

    Bytes hello;
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // The context calls below need a context, and the first step is what creates it.
    ASSERT_EQ(client.step(nullptr, &hello), SEC_I_CONTINUE_NEEDED);
    SecPkgContext_Sizes sizes{};
    ASSERT_EQ(QueryContextAttributesA(client.context(), SECPKG_ATTR_SIZES, &sizes), SEC_E_OK);
    EXPECT_EQ(sizes.cbMaxToken, 24576u);
    EXPECT_EQ(sizes.cbSecurityTrailer, 16u);

    BYTE header[8], data[4] = {1, 2, 3, 4}, trailer[32];
    SecBuffer all[3] = {{8, SECBUFFER_STREAM_HEADER, header}, {4, SECBUFFER_DATA, data},
                        {32, SECBUFFER_STREAM_TRAILER, trailer}};
    SecBufferDesc three{0, 3, all};
    // Covers the same array but counts only 2 entries, so the trailer is missing. EncryptMessage
    // then answers SEC_E_INVALID_TOKEN, while the complete set of three gets as far as
    // SEC_E_UNSUPPORTED_FUNCTION.
    SecBufferDesc two{0, 2, all};
    EXPECT_EQ(EncryptMessage(client.context(), 0, &three, 0), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(EncryptMessage(client.context(), 0, &two, 0), SEC_E_INVALID_TOKEN);
    EXPECT_EQ(DecryptMessage(client.context(), &three, 0, nullptr), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(MakeSignature(client.context(), 0, &three, 0), SEC_E_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(VerifySignature(client.context(), &three, 0, nullptr), SEC_E_UNSUPPORTED_FUNCTION);
    // The step above already moved the whole ClientHello into its token, so any byte pending here
    // would come from the message calls.
    EXPECT_EQ(BIO_ctrl_pending(client.tls()->toPeer), 0u); // nothing was written into the connection
}

} // namespace
