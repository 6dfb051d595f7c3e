// The program's screenshot command for a vnc:// URL through an SSH tunnel (the test sshd in front
// of x11vnc), with an SSH host key not seen before: on a terminal it asks in OpenSSH's words with
// the key's kind and SHA-256 fingerprint (as ssh-keygen gives them), and after "yes" keeps the key
// in SSHKnownHosts.plist (read back with plistlib) and writes the picture; the next run does not
// ask. Refused, without a terminal, or with a key other than the one kept (never asked), it exits 1
// with one line naming the host and the fingerprints and writes nothing.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/SSH/SSHTestServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using halvane::test::commandOutput;
using halvane::test::VNCTestDisplay;
using halvane::test::ssh::SSHServer;

std::string sshShotQuoted(const std::string& text)
{
    return "'" + text + "'";
}

// The text as a URL query value: only its spaces need escaping here.
std::string sshShotQueryValue(std::string text)
{
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at)) text.replace(at, 1, "%20");
    return text;
}

struct SSHShotRun {
    std::string output;
    int status = -1;
};

SSHShotRun sshShotStatus(std::string output, const std::string& marker)
{
    SSHShotRun run;
    const size_t at = output.rfind(marker);
    if (at != std::string::npos) run.status = std::atoi(output.c_str() + at + marker.size());
    run.output = output.substr(0, at == std::string::npos ? output.size() : at);
    return run;
}

// The program on a terminal of its own, answering each expected text with its line.
SSHShotRun sshShotOnTerminal(const std::string& arguments,
                             const std::vector<std::pair<std::string, std::string>>& dialogue)
{
    std::string command = "python3 " + sshShotQuoted(halvane::test::sourcePath("Tests/Support/pty_dialogue.py").string()) +
                          " --timeout 60";
    for (const auto& [expect, send] : dialogue)
        command += " --expect " + sshShotQuoted(expect) + " --send " + sshShotQuoted(send);
    command += " -- " + sshShotQuoted(halvane::test::halvaneProgramPath()) + " " + arguments;
    return sshShotStatus(commandOutput(command + " 2>&1"), "\nstatus ");
}

// The program with no terminal at all, as under a service.
SSHShotRun sshShotWithoutTerminal(const std::string& arguments)
{
    return sshShotStatus(commandOutput("setsid timeout -k 5 60 " + sshShotQuoted(halvane::test::halvaneProgramPath()) +
                                       " " + arguments + " </dev/null 2>&1; echo \"status $?\""),
                         "status ");
}

class ScreenshotCommandSSH : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
            HALVANE_REQUIRE_TOOL(tool);
        HALVANE_REQUIRE_TOOL("setsid");
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_TOOL("ssh-keygen");
        HALVANE_REQUIRE(::access("/usr/sbin/sshd", X_OK) == 0, "tool missing: sshd");
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0,
                        "program not built: " << halvane::test::halvaneProgramPath());
        ASSERT_TRUE(display.start({})) << display.error();
        ASSERT_EQ(sshd.start(), "");
        out = display.folder() + "/shot.png";
        known = halvane::test::testHome() + "/.local/share/Halvane Zull/SSHKnownHosts.plist";
        std::remove(known.c_str());
        // "256 SHA256:... host (ED25519)"
        const std::string line =
            halvane::test::trimmed(commandOutput("ssh-keygen -lf " + sshShotQuoted(sshd.path("host_ed25519.pub"))));
        fingerprint = line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
    }
    std::string arguments() const
    {
        return sshShotQuoted("vnc://127.0.0.1:" + std::to_string(display.port()) +
                             "?sshTunnelHost=127.0.0.1&sshTunnelPort=" + std::to_string(sshd.port()) +
                             "&sshTunnelUsername=" + SSHServer::kUser + "&sshTunnelPassword=" +
                             sshShotQueryValue(SSHServer::kPassword)) +
               " " + sshShotQuoted(out);
    }
    std::string keptFingerprint() const
    {
        return halvane::test::trimmed(commandOutput(
            "python3 -c 'import os,plistlib,sys; p = sys.argv[1]; "
            "print(plistlib.load(open(p, \"rb\")).get(sys.argv[2], \"none\") if os.path.exists(p) else \"none\")' " +
            sshShotQuoted(known) + " " + sshShotQuoted("[127.0.0.1]:" + std::to_string(sshd.port())) + " 2>&1"));
    }
    bool pictureWritten() const { return ::access(out.c_str(), F_OK) == 0; }
    std::string hostAndPort() const { return "127.0.0.1 (port " + std::to_string(sshd.port()) + ")"; }

    VNCTestDisplay display;
    SSHServer sshd;
    std::string out, known, fingerprint;
};

TEST_F(ScreenshotCommandSSH, AnUnknownHostKeyIsAskedOnTheTerminalKeptAndNotAskedAgain)
{
    ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;
    const SSHShotRun run = sshShotOnTerminal(arguments(), {{"Type yes to accept it", "yes"}});
    ASSERT_EQ(run.status, 0) << run.output << sshd.log();
    EXPECT_NE(run.output.find("The authenticity of host '127.0.0.1' (port " + std::to_string(sshd.port()) +
                              ") can't be established.\r\nED25519 key fingerprint is " + fingerprint +
                              ".\r\nThis key is not known by any other names.\r\nType yes to accept it and go on: "),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(pictureWritten());
    EXPECT_EQ(keptFingerprint(), fingerprint);

    // Kept: the next run, with no terminal, neither asks nor fails.
    std::remove(out.c_str());
    const SSHShotRun again = sshShotWithoutTerminal(arguments());
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(pictureWritten());
}

TEST_F(ScreenshotCommandSSH, ARefusedUnaskableOrChangedHostKeyEndsTheJobWithOneLine)
{
    const SSHShotRun refused = sshShotOnTerminal(arguments(), {{"Type yes to accept it", "no"}});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("halvane: The authenticity of SSH host " + hostAndPort() +
                                  " can't be established: its ED25519 key " + fingerprint + " was not accepted."),
              std::string::npos)
        << refused.output;

    const SSHShotRun unaskable = sshShotWithoutTerminal(arguments());
    EXPECT_EQ(unaskable.status, 1) << unaskable.output;
    EXPECT_EQ(unaskable.output, "halvane: the authenticity of SSH host " + hostAndPort() +
                                    " can't be established (ED25519 key " + fingerprint +
                                    ") and there is no terminal to ask\n");
    EXPECT_EQ(keptFingerprint(), "none");

    // Another key kept for the host: refused at once, on a terminal too, naming both.
    const std::string other = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    ASSERT_EQ(halvane::test::trimmed(commandOutput(
                  "mkdir -p \"$(dirname " + sshShotQuoted(known) + ")\" && python3 -c 'import plistlib,sys; "
                  "plistlib.dump({sys.argv[2]: sys.argv[3]}, open(sys.argv[1], \"wb\"), fmt=plistlib.FMT_BINARY); "
                  "print(\"ok\")' " + sshShotQuoted(known) + " " +
                  sshShotQuoted("[127.0.0.1]:" + std::to_string(sshd.port())) + " " + other + " 2>&1")),
              "ok");
    const SSHShotRun changed = sshShotWithoutTerminal(arguments());
    EXPECT_EQ(changed.status, 1) << changed.output;
    EXPECT_EQ(changed.output.find('\n'), changed.output.size() - 1) << changed.output;
    EXPECT_NE(changed.output.find("halvane: The SSH host key of " + hostAndPort() + " has changed"), std::string::npos)
        << changed.output;
    EXPECT_NE(changed.output.find(other), std::string::npos) << changed.output;
    EXPECT_NE(changed.output.find(fingerprint), std::string::npos) << changed.output;
    EXPECT_EQ(keptFingerprint(), other);
    EXPECT_FALSE(pictureWritten());
}

// sshd limited to the SHA-1 and older algorithms it still speaks: the job ends before any host key
// question or login, with one line naming what the server offers.
TEST_F(ScreenshotCommandSSH, AServerOfferingOnlyOutdatedAlgorithmsEndsTheJobWithOneLineNamingThem)
{
    ASSERT_EQ(halvane::test::trimmed(commandOutput("ssh-keygen -q -t rsa -b 2048 -N '' -f " +
                                                   sshShotQuoted(sshd.path("host_rsa")) + " && echo ok")),
              "ok");
    const std::string config = halvane::test::ssh::readFile(sshd.path("sshd_config"));
    // The first value of a keyword is the one sshd takes.
    std::ofstream(sshd.path("sshd_config"))
        << "KexAlgorithms diffie-hellman-group1-sha1,diffie-hellman-group14-sha1\nHostKeyAlgorithms ssh-rsa\n"
        << "Ciphers 3des-cbc,aes128-cbc\nMACs hmac-sha1\nHostKey " << sshd.path("host_rsa") << "\n"
        << config;
    ASSERT_EQ(sshd.restart(), "");
    const SSHShotRun run = sshShotWithoutTerminal(arguments());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "halvane: The SSH server offers only algorithms that are no longer considered safe: key "
                          "exchange diffie-hellman-group1-sha1, diffie-hellman-group14-sha1; host key ssh-rsa; cipher "
                          "3des-cbc, aes128-cbc; MAC hmac-sha1.\n");
    EXPECT_EQ(keptFingerprint(), "none");
    EXPECT_FALSE(pictureWritten());
}

} // namespace
