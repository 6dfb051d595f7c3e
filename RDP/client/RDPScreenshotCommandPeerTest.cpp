// The program's screenshot command for an rdp:// URL against the tests' own RDP server
// (Tests/RDPPeer/rdp_session_peer.py), run as a user would, with the test CA as the system's trust:
// the server's desktop at each colour depth RDP has, painted with a known picture, comes out as
// that picture (exact at 24 and 32 bits, within the 16-bit surface's precision otherwise); a
// depth RDP does not have ends with one clear line. On success nothing at all is printed.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using halvane::test::commandOutput;
using halvane::test::rdp::peerTestPicture;
using halvane::test::rdp::rdpPki;

constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;

std::string peerTestQuoted(const std::string& text)
{
    return "'" + text + "'";
}

// What a run of the program left: its exit status and both output streams, read apart.
struct PeerScreenshotRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Width, height and the RGB bytes in hex of a PNG, as PIL reads it.
const char* kPeerTestReadPNG = R"(
import sys
from PIL import Image
picture = Image.open(sys.argv[1]); picture.load()
print(picture.size[0], picture.size[1], picture.convert("RGB").tobytes().hex())
)";

class RDPScreenshotCommandPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0,
                        "program not built: " << halvane::test::halvaneProgramPath());
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
    }

    void startPeer(const std::vector<std::string>& actions)
    {
        peer = std::make_unique<halvane::test::TestDaemon>("rdp-session-peer");
        ASSERT_EQ(halvane::test::rdp::startSessionPeer(*peer, actions), "");
        out = peer->path("screen.png");
    }

    // The program without a terminal, trusting the test CA, its two streams in files of their own.
    PeerScreenshotRun run(const std::string& url) const
    {
        const std::string err = peer->path("stderr.txt"), stdoutFile = peer->path("stdout.txt");
        PeerScreenshotRun result;
        const std::string status = commandOutput(
            "SSL_CERT_FILE=" + peerTestQuoted(rdpPki("ca.pem")) + " setsid timeout -k 5 60 " +
            peerTestQuoted(halvane::test::halvaneProgramPath()) + " " + peerTestQuoted(url) + " " + peerTestQuoted(out) +
            " </dev/null >" + peerTestQuoted(stdoutFile) + " 2>" + peerTestQuoted(err) + "; echo $?");
        result.status = std::atoi(status.c_str());
        result.out = readAll(stdoutFile);
        result.err = readAll(err);
        return result;
    }

    std::string url() const { return "rdp://127.0.0.1:" + std::to_string(peer->port()); }

    static std::string readAll(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // Pixels of the PNG whose channels differ from the peer's picture by more than the tolerance;
    // -1 when the PNG cannot be read or has another size.
    long pictureDifferences(int bpp, int tolerance) const
    {
        const std::string png = readAll(out);
        const std::string decoded = halvane::test::trimmed(
            halvane::test::runPython(kPeerTestReadPNG, std::vector<uint8_t>(png.begin(), png.end())));
        int width = 0, height = 0, used = 0;
        if (std::sscanf(decoded.c_str(), "%d %d %n", &width, &height, &used) != 2) return -1;
        if (width != kPictureWidth || height != kPictureHeight) return -1;
        const std::vector<uint8_t> rgb = halvane::test::fromHex(decoded.substr(size_t(used)));
        if (rgb.size() != size_t(width) * height * 3) return -1;
        long count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t want = peerTestPicture(x, y, bpp);
                const uint8_t* got = &rgb[(size_t(y) * width + x) * 3];
                bool differs = false;
                for (int c = 0; c < 3; ++c)
                    differs |= std::abs(int(got[c]) - int((want >> (16 - 8 * c)) & 0xFF)) > tolerance;
                count += differs;
            }
        return count;
    }

    std::unique_ptr<halvane::test::TestDaemon> peer;
    std::string out;
};

TEST_F(RDPScreenshotCommandPeerTest, EveryColourDepthGivesTheServersPictureAndPrintsNothing)
{
    // Depths up to 16 bits are drawn on a 5-6-5 surface: each channel within its lost low bits.
    const struct {
        int bpp;
        int tolerance;
    } cases[] = {{8, 7}, {15, 7}, {16, 7}, {24, 0}, {32, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpp);
        ASSERT_NO_FATAL_FAILURE(startPeer({"session,size=" + std::to_string(kPictureWidth) + "x" +
                                           std::to_string(kPictureHeight) + ",bpp=" + std::to_string(c.bpp) +
                                           ",picture"}));
        const PeerScreenshotRun result = run(url());
        ASSERT_EQ(result.status, 0) << result.err << peer->readFile("results.txt");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(pictureDifferences(c.bpp, c.tolerance), 0);
    }
}

// What the stack passes over, or fails on, is for the log: the program prints nothing on success
// and only its one line on failure.
TEST_F(RDPScreenshotCommandPeerTest, StandardErrorHoldsNothingOnSuccessAndOneLineOnFailure)
{
    ASSERT_NO_FATAL_FAILURE(startPeer({"session,size=64x48,bpp=32,noise,picture"}));
    PeerScreenshotRun result = run(url());
    EXPECT_EQ(result.status, 0) << peer->readFile("results.txt");
    EXPECT_TRUE(peer->waitForText("results.txt", "noise\n", 5)) << peer->readFile("results.txt");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(pictureDifferences(32, 0), 0);

    for (const char* action : {"refuse", "tls-broken"}) {
        SCOPED_TRACE(action);
        ASSERT_NO_FATAL_FAILURE(startPeer({action, action, action}));
        result = run(url());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.rfind("halvane: ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(RDPScreenshotCommandPeerTest, ADepthRDPDoesNotHaveEndsWithOneLineAndNoFile)
{
    for (const int bpp : {0, 1, 33, 65535}) {
        SCOPED_TRACE(bpp);
        ASSERT_NO_FATAL_FAILURE(startPeer({"session,size=64x48,bpp=" + std::to_string(bpp) + ",picture"}));
        const PeerScreenshotRun result = run(url());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "halvane: the server asks for " + std::to_string(bpp) +
                                  " bits a pixel, a colour depth RDP does not have\n");
        EXPECT_EQ(result.out, "");
        EXPECT_NE(::access(out.c_str(), F_OK), 0) << "a file was written";
    }
}

// Without TLS and without encryption there is no terminal here to ask whether to go on in the
// clear: one line says so, no picture is written and the server has had nothing of the user's.
TEST_F(RDPScreenshotCommandPeerTest, AnUnencryptedServerWithNoTerminalToAskEndsWithOneLine)
{
    for (const char* security : {"rdp", "bare"}) {
        SCOPED_TRACE(security);
        ASSERT_NO_FATAL_FAILURE(startPeer({std::string("session,size=64x48,bpp=32,picture,security=") + security}));
        const PeerScreenshotRun result = run(url());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "halvane: the session would not be encrypted and there is no terminal to ask\n");
        EXPECT_EQ(result.out, "");
        EXPECT_NE(::access(out.c_str(), F_OK), 0) << "a file was written";
        EXPECT_EQ(peer->readFile("results.txt").find("info cookie"), std::string::npos) << peer->readFile("results.txt");
    }
}

} // namespace
