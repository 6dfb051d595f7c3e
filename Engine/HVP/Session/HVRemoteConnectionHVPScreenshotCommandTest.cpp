// The program's screenshot command against the HVP agent started as a user would (its picture
// from a PNG): the written PNG is the agent's YVS picture within its encoder's tolerance, checked
// with PIL, or its H.264 picture as ffmpeg decodes x264's stream; a missing password without a
// terminal, a URL that does not parse and a refused port each end with one line and exit status
// 1, never waiting.

#include "Engine/HVP/Client/HVPClientTestSupport.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

// A picture of flat areas, a disc and text, written by PIL into the folder.
void HVRemoteConnectionHVPScreenshotPicture(const halvane::test::TestDaemon& folder)
{
    halvane::test::commandOutput("cd '" + folder.path("") +
                                 "' && /usr/bin/python3 -c \"from PIL import Image, ImageDraw\n"
                                 "im = Image.new('RGB', (96, 64), (30, 90, 160)); d = ImageDraw.Draw(im)\n"
                                 "d.rectangle([10, 8, 60, 40], fill=(240, 240, 230)); d.ellipse([50, 20, 90, 60], fill=(200, 60, 40))\n"
                                 "d.text((14, 12), 'Hi', fill=(0, 0, 0)); im.save('picture.png')\"");
}

struct HVRemoteConnectionHVPScreenshotRun {
    int status = -1;
    std::string output;
};

// The program with the arguments, without a terminal; its exit status and what it printed.
HVRemoteConnectionHVPScreenshotRun HVRemoteConnectionHVPScreenshotProgram(const std::string& arguments)
{
    const std::string text = halvane::test::commandOutput("setsid timeout 40 '" + halvane::test::halvaneProgramPath() + "' " + arguments +
                                                          " </dev/null 2>&1; echo \"status=$?\"");
    HVRemoteConnectionHVPScreenshotRun run;
    const size_t at = text.rfind("status=");
    if (at == std::string::npos) return run;
    run.status = std::stoi(text.substr(at + 7));
    run.output = text.substr(0, at);
    return run;
}

// "same" when every pixel of the PNG is within the tolerance of the reference (RGBA bytes, and
// per-pixel tolerances or one for all), else what differs.
std::string HVRemoteConnectionHVPScreenshotCompare(const std::string& png, const std::string& reference, const std::string& tolerance)
{
    return halvane::test::trimmed(halvane::test::commandOutput(
        "/usr/bin/python3 -c \"import sys, numpy as np\nfrom PIL import Image\n"
        "got = np.array(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
        "ref = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(got.shape[0], got.shape[1], 4)[..., :3].astype(int)\n"
        "tol = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(got.shape[0], got.shape[1], 1).astype(int) if sys.argv[3] != '-' else 12\n"
        "bad = (np.abs(got - ref) > tol).sum()\n"
        "print('same' if bad == 0 else 'differs in %d values' % bad)\" '" +
        png + "' '" + reference + "' '" + tolerance + "'"));
}

// "same" when the PNG is the first picture of the H.264 stream in the folder as ffmpeg decodes
// it, turned into RGB as BT.601 in studio range (within rounding), and near the source picture
// the stream was coded from: x264 and the halved chroma blur the edges, but the flat areas, most
// of the picture, keep their colours (a wrong range or matrix moves them); else what differs.
std::string HVRemoteConnectionHVPScreenshotCompareH264(const std::string& png, const halvane::test::TestDaemon& folder)
{
    return halvane::test::trimmed(halvane::test::commandOutput(
        "/usr/bin/python3 -c \"import subprocess, sys, numpy as np\nfrom PIL import Image\n"
        "got = np.array(Image.open(sys.argv[1]).convert('RGB')).astype(float)\nh, w = got.shape[:2]\n"
        "raw = subprocess.run(['ffmpeg', '-nostdin', '-loglevel', 'error', '-f', 'h264', '-i', sys.argv[2], '-frames:v', '1',"
        " '-f', 'rawvideo', '-pix_fmt', 'yuv420p', '-'], stdout=subprocess.PIPE, check=True).stdout\n"
        "planes = np.frombuffer(raw, np.uint8).astype(float)\n"
        "y = planes[:w * h].reshape(h, w) - 16\n"
        "u, v = (planes[w * h + n * (w * h // 4):w * h + (n + 1) * (w * h // 4)].reshape(h // 2, w // 2).repeat(2, 0).repeat(2, 1) - 128"
        " for n in (0, 1))\n"
        "want = np.clip(np.rint(np.stack([1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u], -1)), 0, 255)\n"
        "source = np.fromfile(sys.argv[3], dtype=np.uint8).reshape(h, w, 4)[..., :3].astype(float)\n"
        "decoded, coded = np.abs(got - want).max(), np.median(np.abs(got - source))\n"
        "print('same' if decoded <= 2 and coded <= 3 else 'differs: %d from the decoding, a median of %.1f from the source' % (decoded, coded))\" '" +
        png + "' '" + folder.path("x264-output.264") + "' '" + folder.path("source.rgba") + "'"));
}

class HVRemoteConnectionHVPScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0,
                        "program not built: " << halvane::test::halvaneProgramPath());
    }
    void startAgent(const std::vector<std::string>& options)
    {
        HVRemoteConnectionHVPScreenshotPicture(agent);
        std::vector<std::string> argv{"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "--picture", "picture.png"};
        argv.insert(argv.end(), options.begin(), options.end());
        ASSERT_EQ(agent.start(argv, 0), "");
    }
    std::string port() const { return std::to_string(agent.port()); }

    halvane::test::TestDaemon agent{"hvp-screenshot"};
};

} // namespace

// YVS through the halvane:// form with a user and password (which the agent receives), and
// through the hvp:// form without authentication.
TEST_F(HVRemoteConnectionHVPScreenshotCommand, WritesTheAgentsYVSPicture)
{
    for (bool withUser : {true, false}) {
        SCOPED_TRACE(withUser ? "halvane:// with a user" : "hvp://");
        halvane::test::TestDaemon folder{"hvp-screenshot"};
        HVRemoteConnectionHVPScreenshotPicture(folder);
        std::vector<std::string> argv{"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "--picture", "picture.png"};
        if (withUser) argv.insert(argv.end(), {"--user", "ann"});
        ASSERT_EQ(folder.start(argv, 0), "");
        const std::string port = std::to_string(folder.port()), out = folder.path("out.png");
        const std::string url = withUser ? "halvane://127.0.0.1:" + port + "?type=hvp&username=ann&password=pw" : "hvp://127.0.0.1:" + port;
        HVRemoteConnectionHVPScreenshotRun run = HVRemoteConnectionHVPScreenshotProgram("'" + url + "' '" + out + "'");
        ASSERT_EQ(run.status, 0) << run.output << folder.readFile("agent.log");
        EXPECT_EQ(run.output, "");
        if (withUser)
            EXPECT_TRUE(folder.waitForText("agent.log", R"({"credentials": {"block": 128, "login": "ann", "secret": "pw"}})", 5));
        EXPECT_EQ(HVRemoteConnectionHVPScreenshotCompare(out, folder.path("picture0.rgba"), folder.path("tolerance0.bin")), "same");
    }
}

// H.264 goes through the decoder into a video layer, whose picture the command converts; the
// session recorded meanwhile plays back into the same picture.
TEST_F(HVRemoteConnectionHVPScreenshotCommand, WritesTheAgentsH264Picture)
{
    HALVANE_REQUIRE_TOOL("x264");
    HALVANE_REQUIRE_TOOL("ffmpeg");
    startAgent({"--codec", "h264"});
    const std::string out = agent.path("out.png"), again = agent.path("out2.png"), recording = agent.path("session.hvrec");
    HVRemoteConnectionHVPScreenshotRun run = HVRemoteConnectionHVPScreenshotProgram(
        "--record '" + recording + "' 'hvp://127.0.0.1:" + port() + "' '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.output << agent.readFile("agent.log");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(HVRemoteConnectionHVPScreenshotCompareH264(out, agent), "same");
    run = HVRemoteConnectionHVPScreenshotProgram("'" + recording + "' '" + again + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(halvane::test::commandOutput("cmp '" + out + "' '" + again + "' && echo same"), "same\n");
}

// "--record FILE" records the session; the recording given in place of the URL plays back
// into the same picture.
TEST_F(HVRemoteConnectionHVPScreenshotCommand, RecordsAndPlaysBackIntoTheSamePicture)
{
    startAgent({});
    const std::string out = agent.path("out.png"), again = agent.path("out2.png"), recording = agent.path("session.hvrec");
    HVRemoteConnectionHVPScreenshotRun run = HVRemoteConnectionHVPScreenshotProgram(
        "--record '" + recording + "' 'hvp://127.0.0.1:" + port() + "' '" + out + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string reading = halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() +
                                                             "/hvp_tool.py' recording '" + recording + "'");
    EXPECT_NE(reading.find(R"("trailer":{"duration")"), std::string::npos) << reading;
    run = HVRemoteConnectionHVPScreenshotProgram("'" + recording + "' '" + again + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(halvane::test::commandOutput("cmp '" + out + "' '" + again + "' && echo same"), "same\n");
}

// A first frame that cannot be decoded ends the job with one line and status 1, and no file,
// although the good picture follows it.
TEST_F(HVRemoteConnectionHVPScreenshotCommand, AFrameThatFailsIsNoPicture)
{
    startAgent({"--bad-frame", "yes"});
    const std::string out = agent.path("never.png");
    HVRemoteConnectionHVPScreenshotRun run = HVRemoteConnectionHVPScreenshotProgram("'hvp://127.0.0.1:" + port() + "' '" + out + "'");
    EXPECT_EQ(run.status, 1) << agent.readFile("agent.log");
    EXPECT_EQ(run.output, "halvane: the connection failed: a video frame could not be decoded\n");
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
}

// Each failure is one line and status 1, at once.
TEST_F(HVRemoteConnectionHVPScreenshotCommand, FailuresEndWithOneLine)
{
    startAgent({"--user", "ann"});
    const std::string out = agent.path("never.png");
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"'halvane://127.0.0.1:" + port() + "?type=hvp&username=ann' '" + out + "'",
         "halvane: the agent wants a password and there is no terminal to ask for it\n"},
        {"'hvp://[::1' '" + out + "'", "halvane: cannot read the URL"},
        {"'hvp://127.0.0.1:1' '" + out + "'", "halvane: the connection was refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        HVRemoteConnectionHVPScreenshotRun run = HVRemoteConnectionHVPScreenshotProgram(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.rfind(c.line, 0), 0u) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
}
