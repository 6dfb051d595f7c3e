// The program's screenshot command for an rdp:// URL against xrdp with a real X session
// (xorgxrdp), run on a terminal of its own as a user would: it asks the password there, shows the
// untrusted certificate's SHA-256 fingerprint (the one openssl gives) and goes on only after
// "yes", then writes the session's screen as a PNG equal to xwd of the X display. Without a
// terminal, or with another answer, it fails with one line and writes nothing. Under standard RDP
// security, at each of xrdp's encryption levels, it asks about the server's own key (or about a
// session without encryption) and, accepted, writes the same picture. A wrong password that xrdp
// refuses by ending the session is named in the one line.

#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using halvane::test::commandOutput;
using halvane::test::rdp::rdpPki;
using halvane::test::XrdpSessionServer;

std::string rdpScreenshotQuoted(const std::string& text)
{
    return "'" + text + "'";
}

// What the program wrote on its terminal, and its exit status (124: a question did not come).
struct RDPScreenshotRun {
    std::string output;
    int status = -1;
};

// The program on a terminal of its own; each pair is a text to wait for and the line to type then.
RDPScreenshotRun rdpScreenshotOnTerminal(const std::string& arguments,
                                         const std::vector<std::pair<std::string, std::string>>& dialogue)
{
    std::string command = "python3 " +
                          rdpScreenshotQuoted((halvane::test::sourceFolder(__FILE__) / ".." / ".." / "Tests" /
                                               "Support" / "pty_dialogue.py")
                                                  .string()) +
                          " --timeout 90";
    for (const auto& [expect, send] : dialogue)
        command += " --expect " + rdpScreenshotQuoted(expect) + " --send " + rdpScreenshotQuoted(send);
    command += " -- " + rdpScreenshotQuoted(halvane::test::halvaneProgramPath()) + " " + arguments;
    RDPScreenshotRun run;
    run.output = commandOutput(command + " 2>&1");
    const size_t at = run.output.rfind("\nstatus ");
    if (at != std::string::npos) run.status = std::atoi(run.output.c_str() + at + 8);
    return run;
}

// The program with no terminal at all, as under a service: standard input from /dev/null.
RDPScreenshotRun rdpScreenshotWithoutTerminal(const std::string& arguments)
{
    RDPScreenshotRun run;
    run.output = commandOutput("setsid timeout -k 5 60 " + rdpScreenshotQuoted(halvane::test::halvaneProgramPath()) +
                               " " + arguments + " </dev/null 2>&1; echo \"status $?\"");
    const size_t at = run.output.rfind("status ");
    if (at != std::string::npos) run.status = std::atoi(run.output.c_str() + at + 7);
    return run;
}

// Width, height and the RGB bytes in hex of a PNG, as PIL reads it; "not RGB" for another mode.
const char* kRDPScreenshotReadPNG = R"(
import sys
from PIL import Image
picture = Image.open(sys.argv[1]); picture.load()
if picture.mode != "RGB": print("not RGB", picture.mode); sys.exit(0)
print(picture.size[0], picture.size[1], picture.tobytes().hex())
)";

// The PNG at the path, as PIL reads it, equals xwd of the session's X display.
void expectTheScreenOfTheSession(const std::string& path, XrdpSessionServer& server)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string decoded = halvane::test::trimmed(halvane::test::runPython(kRDPScreenshotReadPNG, png));
    int width = 0, height = 0, used = 0;
    ASSERT_EQ(std::sscanf(decoded.c_str(), "%d %d %n", &width, &height, &used), 2) << decoded.substr(0, 200);
    const halvane::test::RGBImage truth = server.screenshot();
    ASSERT_FALSE(truth.empty());
    EXPECT_EQ(width, truth.width);
    EXPECT_EQ(height, truth.height);
    EXPECT_TRUE(halvane::test::fromHex(decoded.substr(size_t(used))) == truth.rgb) << "the PNG differs from xwd";
}

// Width, height and the number of colours of a PNG, as PIL reads it.
const char* kRDPScreenshotColours = R"(
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
print(picture.size[0], picture.size[1], len(picture.getcolors(1 << 24)))
)";

class RDPScreenshotCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        HALVANE_REQUIRE_TOOL("setsid");
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0,
                        "program not built: " << halvane::test::halvaneProgramPath());
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        server = std::make_unique<XrdpSessionServer>();
        // The session shows the X server's own root window, its weave from the start (a picture the
        // session's script would show could come after the command took the screen).
        server->xorgArguments = {"-retro"};
        ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                    rdpPki("server.key") + "\nmax_bpp=32\nuse_fastpath=both\n",
                                "exec sleep 3600\n"),
                  "");
        out = server->daemon().path("screen.png");
        fingerprint = commandOutput("openssl x509 -in " + rdpScreenshotQuoted(rdpPki("server.pem")) +
                                    " -noout -fingerprint -sha256");
        fingerprint = halvane::test::trimmed(fingerprint.substr(fingerprint.find('=') + 1));
    }

    std::string url(const std::string& userInfo) const
    {
        return rdpScreenshotQuoted("rdp://" + userInfo + "127.0.0.1:" + std::to_string(server->port()));
    }

    std::unique_ptr<XrdpSessionServer> server;
    std::string out;
    std::string fingerprint;
};

// Standard RDP security at each of xrdp's encryption levels: the server's proprietary key (xrdp
// sends no X.509 certificate) is asked about by its SHA-256, level none as a session without
// encryption; once accepted the picture is the session's.
class RDPScreenshotCommandStandardSecurityTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0,
                        "program not built: " << halvane::test::halvaneProgramPath());
        server = std::make_unique<XrdpSessionServer>();
        server->xorgArguments = {"-retro"};
        ASSERT_EQ(server->start(std::string("security_layer=rdp\ncrypt_level=") + GetParam() +
                                    "\nmax_bpp=32\nuse_fastpath=both\n",
                                "exec sleep 3600\n"),
                  "");
        out = server->daemon().path("screen.png");
    }

    std::unique_ptr<XrdpSessionServer> server;
    std::string out;
};

TEST_P(RDPScreenshotCommandStandardSecurityTest, IsAskedAboutOnceAcceptedGivesTheSessionsScreen)
{
    const bool none = std::string(GetParam()) == "none";
    const std::string url = rdpScreenshotQuoted("rdp://" + std::string(XrdpSessionServer::kUser) + "@127.0.0.1:" +
                                                std::to_string(server->port()));
    const RDPScreenshotRun run = rdpScreenshotOnTerminal(
        url + " " + rdpScreenshotQuoted(out), {{"Password: ", XrdpSessionServer::kPassword}, {"Type yes to accept it", "yes"}});
    ASSERT_EQ(run.status, 0) << run.output << server->daemon().readFile("xrdp.log");
    if (none) {
        EXPECT_NE(run.output.find("would not be encrypted at all"), std::string::npos) << run.output;
    } else {
        EXPECT_NE(run.output.find("uses standard RDP security, not TLS: the server cannot prove its identity"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("SHA-256 of its key: "), std::string::npos) << run.output;
    }
    if (!none) {
        expectTheScreenOfTheSession(out, *server);
        return;
    }
    // Without encryption xrdp takes no password from the client and shows its own login window:
    // the picture is that window (its size, more than one colour), as no X session starts.
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string decoded = halvane::test::trimmed(halvane::test::runPython(kRDPScreenshotColours, png));
    EXPECT_EQ(decoded.substr(0, decoded.rfind(' ')), "1024 768") << decoded;
    EXPECT_GT(std::atoi(decoded.c_str() + decoded.rfind(' ') + 1), 1) << decoded;
}

INSTANTIATE_TEST_SUITE_P(CryptLevels, RDPScreenshotCommandStandardSecurityTest,
                         ::testing::Values("none", "low", "medium", "high", "fips"));

TEST_F(RDPScreenshotCommandTest, AsksOnTheTerminalAndWritesTheSessionsScreen)
{
    ASSERT_EQ(fingerprint.size(), 32u * 3 - 1);
    const RDPScreenshotRun run = rdpScreenshotOnTerminal(
        url(std::string(XrdpSessionServer::kUser) + "@") + " " + rdpScreenshotQuoted(out),
        {{"Password: ", XrdpSessionServer::kPassword}, {"Type yes to accept it", "yes"}});
    ASSERT_EQ(run.status, 0) << run.output << server->daemon().readFile("xrdp.log");
    EXPECT_NE(run.output.find("is not trusted"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("SHA-256: " + fingerprint), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(XrdpSessionServer::kPassword), std::string::npos) << "the password was echoed";

    expectTheScreenOfTheSession(out, *server);
}

TEST_F(RDPScreenshotCommandTest, RefusalsAndFailuresEndWithOneLineAndNoFile)
{
    const std::string password = std::string(XrdpSessionServer::kUser) + ":" + XrdpSessionServer::kPassword + "@";
    struct Case {
        const char* what;
        bool terminal;
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {"certificate refused", true, url(password) + " " + rdpScreenshotQuoted(out),
         "halvane: the server's certificate was not accepted"},
        {"certificate without a terminal", false, url(password) + " " + rdpScreenshotQuoted(out),
         "halvane: the server's certificate is not trusted (SHA-256 " + fingerprint +
             ") and there is no terminal to ask"},
        {"password without a terminal", false, url(std::string(XrdpSessionServer::kUser) + "@") + " " +
                                                   rdpScreenshotQuoted(out),
         "halvane: the URL holds no password for the user and there is no terminal to ask for it"},
        {"refused port", false, "rdp://127.0.0.1:1 " + rdpScreenshotQuoted(out), "halvane: the connection was refused"},
        {"no host", false, "rdp:// " + rdpScreenshotQuoted(out), "halvane: cannot read the URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RDPScreenshotRun run = c.terminal ? rdpScreenshotOnTerminal(c.arguments, {{"Type yes", "no"}})
                                                : rdpScreenshotWithoutTerminal(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_NE(::access(out.c_str(), F_OK), 0) << "a file was written";
    }
}

// xrdp set to require the client's credentials refuses a wrong password by ending the session
// without a word (after its log window showed the attempt): the one line says so.
TEST_F(RDPScreenshotCommandTest, AWrongPasswordEndsWithTheLogonNamed)
{
    server = std::make_unique<XrdpSessionServer>();
    ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                rdpPki("server.key") + "\nrequire_credentials=true\nmax_bpp=32\n",
                            "exec sleep 3600\n"),
              "");
    const RDPScreenshotRun run = rdpScreenshotOnTerminal(
        url(std::string(XrdpSessionServer::kUser) + ":wrong@") + " " + rdpScreenshotQuoted(out), {{"Type yes", "yes"}});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("halvane: the server ended the session before it reported a log-on: the user name or "
                              "password may have been refused"),
              std::string::npos)
        << run.output << server->daemon().readFile("xrdp.log");
    EXPECT_NE(::access(out.c_str(), F_OK), 0) << "a file was written";
}

} // namespace
