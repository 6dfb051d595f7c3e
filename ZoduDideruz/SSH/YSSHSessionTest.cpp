/*
 * Runs YSSHSession against a real sshd, and checks fillResponses separately without a server.
 * connectSession gives a session that has not logged in, which the host key and login tests use,
 * while the channel tests start from loggedInSession. The login cases are held in tables, and each
 * runs on a new session so that no state carries over. Answerer plays the user in
 * keyboard-interactive logins and records what it was asked. Where an outside source exists the
 * result is held against it: Python for the fingerprint, the server's log for the refused
 * signature.
 */
#include "ZoduDideruz/SSH/YSSHSession.h"

#include "ZoduDideruz/SSH/SSHTestSession.h"
#include "ZoduDideruz/SSH/YSSHInputStream.h"
#include "ZoduDideruz/SSH/YSSHOutputStream.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <libssh2.h>

#include <cstring>
#include <functional>
#include <regex>

using namespace halvane::test::ssh;

namespace {

// Answers keyboard-interactive prompts with fixed texts and remembers what it was asked.
class Answerer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YObject::cast(name);
    }
    // Overwrites promptCount in each round but adds up rounds, so after a login promptCount tells
    // of the last round that was asked. Null answers are passed on as a null list, a case
    // fillResponses has to handle.
    YSmartPtr<YArray> answer(YString*, YString*, YArray* prompts)
    {
        promptCount = prompts ? prompts->count() : 0;
        ++rounds;
        if (!answers) return nullptr;
        return YArray::arrayWithArray(answers.get());
    }
    YSmartPtr<YMutableArray> answers;
    uint64_t promptCount = 0;
    int rounds = 0;
};
const YClassName Answerer::kClassName = "Answerer";

YSmartPtr<YData> fileData(const std::string& path)
{
    std::string bytes = readFile(path);
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

class YSSHSessionTest : public SSHServerSuite {};

TEST_F(YSSHSessionTest, HandshakeGivesTheHostKeysSHA1AsFingerprintAndHash)
{
    YSmartPtr<YSSHSession> session = connectSession(server());
    ASSERT_TRUE(session);
    YSmartPtr<YString> fingerprint = session->hostKeyFingerprint();
    ASSERT_TRUE(fingerprint);
    std::string printed = fingerprint->UTF8String();
    // Nineteen pairs with a colon and one without are the 20 bytes of a SHA-1.
    EXPECT_TRUE(std::regex_match(printed, std::regex("([0-9a-f]{2}:){19}[0-9a-f]{2}"))) << printed;
    // The same digest computed outside the SSH library, from the server's own key blob. Python's
    // print ends the line with a newline, which the comparison adds to the fingerprint.
    std::string expected = shell(
        "python3 -c 'import base64,hashlib,sys; "
        "print(\":\".join(\"%02x\" % b for b in hashlib.sha1(base64.b64decode(sys.argv[1])).digest()))' " +
        server().hostKeyBase64());
    EXPECT_EQ(printed + "\n", expected);
    YSmartPtr<YData> hash = session->hostKeyHash();
    ASSERT_TRUE(hash);
    ASSERT_EQ(hash->length(), 20u);
    std::string hex;
    char pair[4];
    for (uint64_t i = 0; i < 20; ++i) {
        snprintf(pair, sizeof pair, i ? ":%02x" : "%02x", static_cast<const uint8_t*>(hash->bytes())[i]);
        hex += pair;
    }
    EXPECT_EQ(hex, printed);
}

TEST_F(YSSHSessionTest, ListsTheMethodsTheServerOffersBeforeAnyLogin)
{
    YSmartPtr<YSSHSession> session = connectSession(server());
    ASSERT_TRUE(session);
    YSmartPtr<YArray> methods = session->authenticationMethods(text(SSHServer::kUser).get());
    ASSERT_TRUE(methods);
    std::vector<std::string> names;
    for (uint64_t i = 0; i < methods->count(); ++i)
        names.push_back(YCastPtr<YString>(methods->objectAtIndex(i))->UTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"publickey", "password", "keyboard-interactive"}));
    // Asking for the list is itself a login attempt without credentials, so this also shows that
    // the server did not let the user in on it.
    EXPECT_FALSE(session->isAuthenticated());
}

TEST_F(YSSHSessionTest, EveryOfferedCredentialLogsIn)
{
    auto user = text(SSHServer::kUser);
    auto answerer = YMake<Answerer>();
    // One answer, the password, for the one prompt that PAM is expected to send; only the last
    // case uses it.
    answerer->answers = YMutableArray::array();
    answerer->answers->addObject(text(SSHServer::kPassword).get());
    struct Case {
        const char* name;
        std::function<YResult(YSSHSession*)> login;
    };
    const Case cases[] = {
        {"password",
         [&](YSSHSession* s) {
             // The temporary from text lives until the end of the full expression, so the raw
             // pointer holds for the whole call. The key cases below rely on the same rule.
             return s->authenticateWithPassword(user.get(), text(SSHServer::kPassword).get());
         }},
        {"OpenSSH ed25519 from memory with its public key",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKey(user.get(),
                                                 fileData(server().path("user_ed25519.pub")).get(),
                                                 fileData(server().path("user_ed25519")).get(), nullptr);
         }},
        {"encrypted key with its passphrase",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKey(user.get(), nullptr,
                                                 fileData(server().path("user_encrypted")).get(),
                                                 text(SSHServer::kPassphrase).get());
         }},
        {"key files",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKeyFiles(user.get(),
                                                      text(server().path("user_ed25519.pub")).get(),
                                                      text(server().path("user_ed25519")).get(), nullptr);
         }},
        {"keyboard-interactive through PAM",
         [&](YSSHSession* s) {
             auto responder = YMakeSelectorReturns(answerer.get(), &Answerer::answer);
             return s->authenticateKeyboardInteractive(user.get(), responder.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case: on a session already logged in, isAuthenticated could be
        // true whatever the next login did.
        YSmartPtr<YSSHSession> session = connectSession(server());
        ASSERT_TRUE(session);
        EXPECT_EQ(c.login(session.get()), kYResultOK) << server().log();
        EXPECT_TRUE(session->isAuthenticated());
    }
    // The number of rounds is up to the server, hence no exact count. A round without prompts does
    // not reach the answerer, so it cannot set promptCount back to 0.
    EXPECT_GE(answerer->rounds, 1);
    EXPECT_EQ(answerer->promptCount, 1u);
}

// This SSH library signs with RSA only as "ssh-rsa" (SHA-1), which OpenSSH 9.2 refuses; the PEM
// key is read and used (the server names the signature it refused), and the login fails cleanly.
TEST_F(YSSHSessionTest, AnRSAPEMKeyIsReadButItsSHA1SignatureIsRefused)
{
    YSmartPtr<YSSHSession> session = connectSession(server());
    ASSERT_TRUE(session);
    YResult result = session->authenticateWithPublicKey(text(SSHServer::kUser).get(), nullptr,
                                                        fileData(server().path("user_rsa")).get(), nullptr);
    EXPECT_EQ(result, -2108);
    EXPECT_FALSE(session->isAuthenticated());
    // A key that could not be opened would also give -2108. Only the server's log line shows that
    // the key was read and a signature sent.
    EXPECT_TRUE(server().waitForLog("signature algorithm ssh-rsa not in PubkeyAcceptedAlgorithms"))
        << server().log();
}

TEST_F(YSSHSessionTest, WrongCredentialsFailWithoutLoggingIn)
{
    auto user = text(SSHServer::kUser);
    auto encrypted = fileData(server().path("user_encrypted"));
    struct Case {
        const char* name;
        std::function<YResult(YSSHSession*)> login;
    };
    const Case cases[] = {
        {"wrong password",
         [&](YSSHSession* s) { return s->authenticateWithPassword(user.get(), text("nope").get()); }},
        {"encrypted key without passphrase",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKey(user.get(), nullptr, encrypted.get(), nullptr);
         }},
        {"encrypted key with a wrong passphrase",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKey(user.get(), nullptr, encrypted.get(), text("wrong").get());
         }},
        {"missing key file",
         [&](YSSHSession* s) {
             return s->authenticateWithPublicKeyFiles(user.get(), nullptr,
                                                      text(server().path("absent")).get(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YSSHSession> session = connectSession(server());
        ASSERT_TRUE(session);
        YResult result = c.login(session.get());
        // A key that cannot be opened or read may be reported as a file error or as a failed
        // login, so either result is accepted; a wrong password has just one.
        if (std::string(c.name) == "wrong password")
            EXPECT_EQ(result, -2108);
        else
            EXPECT_TRUE(result == -2108 || result == -2111) << result;
        EXPECT_FALSE(session->isAuthenticated());
    }
}

TEST(YSSHSessionResponses, AnswersFillPromptsByIndexAndNullAnswersAreEmpty)
{
    char first[] = "Code: ";
    char second[] = "PIN: ";
    LIBSSH2_USERAUTH_KBDINT_PROMPT prompts[2] = {{first, 6, 0}, {second, 5, 0}};
    auto answerer = YMake<Answerer>();
    auto responder = YMakeSelectorReturns(answerer.get(), &Answerer::answer);

    answerer->answers = YMutableArray::array();
    // Three answers for two prompts: the third must be dropped without a write past responses[1].
    for (const char* answer : {"one", "two", "three"})
        answerer->answers->addObject(text(answer).get());
    LIBSSH2_USERAUTH_KBDINT_RESPONSE responses[2] = {};
    YSSHSession::fillResponses(responder.get(), "name", 4, nullptr, 0, 2, prompts, responses);
    EXPECT_EQ(answerer->promptCount, 2u);
    ASSERT_TRUE(responses[0].text && responses[1].text);
    EXPECT_EQ(std::string(responses[0].text, responses[0].length), "one");
    EXPECT_EQ(std::string(responses[1].text, responses[1].length), "two");
    // No library session is involved here to free the texts, so the test does it, with the free
    // that matches their malloc.
    free(responses[0].text);
    free(responses[1].text);

    answerer->answers = nullptr;
    LIBSSH2_USERAUTH_KBDINT_RESPONSE empty[2] = {};
    YSSHSession::fillResponses(responder.get(), nullptr, 0, nullptr, 0, 2, prompts, empty);
    for (auto& response : empty) {
        ASSERT_TRUE(response.text);
        EXPECT_EQ(response.length, 0u);
        EXPECT_STREQ(response.text, "");
        free(response.text);
    }
}

TEST_F(YSSHSessionTest, ChannelStreamsCarryBytesBothWaysAndReportIdleAndEnd)
{
    EchoServer echo;
    YSmartPtr<YSSHSession> session = loggedInSession(server());
    ASSERT_TRUE(session);
    YSmartPtr<YSSHChannel> channel;
    ASSERT_EQ(openChannel(session.get(), echo.port(), &channel), kYResultOK);
    auto input = channel->inputStream();
    auto output = channel->outputStream();

    // Nothing has been sent yet, so the echo is silent and the wait must end as empty, not as the
    // end of the stream.
    EXPECT_EQ(input->waitForBytes(0.05), kYResultSocketEmpty);

    std::string sent(200000, '\0');
    // i * 7 alone would repeat every 256 bytes. The i / 251 term shifts the pattern: byte 0 is 0,
    // but byte 256 is 1792 + 1, which is 1 in the low byte. Lost or swapped blocks then show up.
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i * 7 + i / 251);
    ASSERT_EQ(output->write(sent.data(), sent.size()), kYResultOK);
    std::string received(sent.size(), '\0');
    uint64_t count = 0;
    input->setTimeout(20);
    ASSERT_EQ(input->readFully(received.data(), received.size(), &count), kYResultOK);
    EXPECT_EQ(count, sent.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 200000-byte texts.
    EXPECT_TRUE(received == sent);

    // A second channel on the same session while the first is still open; its far end sends
    // "bye\n" and then ends the stream.
    EchoServer greeter(true);
    YSmartPtr<YSSHChannel> closing;
    ASSERT_EQ(openChannel(session.get(), greeter.port(), &closing), kYResultOK);
    auto closingInput = closing->inputStream();
    char bye[4];
    ASSERT_EQ(closingInput->readFully(bye, 4, &count), kYResultOK);
    EXPECT_EQ(std::string(bye, 4), "bye\n");
    // The end is reported once the bytes have been read, and reported again by the read that
    // follows.
    EXPECT_EQ(closingInput->waitForBytes(10), kYResultEOF);
    EXPECT_EQ(closingInput->read(bye, 4, &count), kYResultEOF);
}

TEST_F(YSSHSessionTest, ARefusingDestinationFailsTheOpen)
{
    YSmartPtr<YSSHSession> session = loggedInSession(server());
    ASSERT_TRUE(session);
    YSmartPtr<YSSHChannel> channel;
    YResult result = openChannel(session.get(), freeLoopbackPort(), &channel);
    EXPECT_LT(result, 0);
    // kYResultSocketInProgress is negative too, so the check above alone would take an unfinished
    // open for a refusal.
    EXPECT_NE(result, kYResultSocketInProgress);
    EXPECT_FALSE(channel);
}

TEST(YSSHSessionKilledServer, ChannelReadsAndWritesFailOnceSshdIsGone)
{
    HALVANE_REQUIRE_TOOL("/usr/sbin/sshd");
    // This test kills its server, so it starts one of its own instead of using the fixture's.
    SSHServer server;
    ASSERT_EQ(server.start(), "");
    EchoServer echo;
    YSmartPtr<YSSHSession> session = loggedInSession(server);
    ASSERT_TRUE(session);
    YSmartPtr<YSSHChannel> channel;
    ASSERT_EQ(openChannel(session.get(), echo.port(), &channel), kYResultOK);
    auto input = channel->inputStream();
    auto output = channel->outputStream();
    server.kill();
    EXPECT_LT(input->waitForBytes(10), 0);
    std::string bytes(4096, 'k');
    YResult written = kYResultOK;
    // A write may still succeed while the system buffers it and the dead connection is not yet
    // noticed, so up to 100 writes, 409600 bytes in all, are tried until one fails.
    for (int i = 0; i < 100 && written == kYResultOK; ++i)
        written = output->write(bytes.data(), bytes.size());
    EXPECT_LT(written, 0);
    // A lost connection must not look like a timeout, which a caller could take for a slow peer.
    EXPECT_NE(written, kYResultTimeout);
}

} // namespace
