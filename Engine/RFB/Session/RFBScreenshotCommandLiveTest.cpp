// The program's screenshot command against x11vnc under Xvfb: the PNG it writes, decoded by
// Python's zlib, equals the xwd screenshot at the session's 16 bits; failures exit non-zero with
// one clear line and never wait for a terminal that is not there.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace halvane::test;

namespace {

// The program beside this test program in the build folder.
std::string programPath()
{
    char self[4096] = {};
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/Client/halvane";
}

// Width, height, then the RGB bytes in hex (no single quotes: the script goes inside them); "alpha" when any
// pixel is not opaque.
const char* kDecodePNG = R"(
import sys, zlib, struct
d = open(sys.argv[1], "rb").read()
assert d[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(d):
    n = struct.unpack(">I", d[pos:pos+4])[0]; t = d[pos+4:pos+8]; c = d[pos+8:pos+8+n]; pos += 12 + n
    if t == b"IHDR": w, h, depth, ct = struct.unpack(">IIBB", c[:10])
    if t == b"IDAT": idat += c
assert depth == 8 and ct in (2, 6)
bpp = 4 if ct == 6 else 3
raw = zlib.decompress(idat); stride = w * bpp; prev = bytearray(stride); p = 0; out = bytearray()
for y in range(h):
    f = raw[p]; row = bytearray(raw[p+1:p+1+stride]); p += 1 + stride
    for i in range(stride):
        a = row[i-bpp] if i >= bpp else 0; b = prev[i]; c = prev[i-bpp] if i >= bpp else 0
        if f == 1: row[i] = (row[i] + a) & 255
        elif f == 2: row[i] = (row[i] + b) & 255
        elif f == 3: row[i] = (row[i] + (a + b) // 2) & 255
        elif f == 4:
            pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
            row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    prev = row
    for x in range(w):
        if bpp == 4 and row[x*4+3] != 255: print("alpha"); sys.exit(0)
        out += row[x*bpp:x*bpp+3]
print(w, h, out.hex())
)";

std::string shellQuote(const std::string& text)
{
    return "'" + text + "'";
}

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runProgram(VNCTestDisplay& display, const std::string& arguments)
{
    ProgramRun run;
    // setsid: no controlling terminal, as under a service or a pipe.
    run.status = display.run("setsid " + shellQuote(programPath()) + " " + arguments + " </dev/null 2>&1", 40,
                             &run.output);
    return run;
}

class ScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
            HALVANE_REQUIRE_TOOL(tool);
        HALVANE_REQUIRE_TOOL("setsid");
        if (::access(programPath().c_str(), X_OK) != 0)
            GTEST_SKIP() << "program not built: " << programPath();
    }
};

TEST_F(ScreenshotCommand, WritesTheFirstFrameAsTheScreenIs)
{
    VNCTestDisplay display;
    ASSERT_TRUE(display.start({})) << display.error();
    ASSERT_TRUE(display.drawPattern(3));
    const std::string out = display.folder() + "/shot.png";
    ProgramRun run =
        runProgram(display, "vnc://127.0.0.1:" + std::to_string(display.port()) + " " + shellQuote(out));
    ASSERT_EQ(run.status, 0) << run.output;

    std::ifstream file(out, std::ios::binary);
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string decoded = trimmed(runPython(kDecodePNG, png));
    ASSERT_NE(decoded, "alpha") << "the PNG is not opaque";
    int width = 0, height = 0, used = 0;
    ASSERT_EQ(std::sscanf(decoded.c_str(), "%d %d %n", &width, &height, &used), 2) << decoded.substr(0, 200);
    std::vector<uint8_t> rgb = fromHex(decoded.substr(static_cast<size_t>(used)));
    RGBImage screen = display.screenshot();
    ASSERT_EQ(width, screen.width);
    ASSERT_EQ(height, screen.height);
    ASSERT_EQ(rgb.size(), screen.rgb.size());
    // The pattern's channels are 0 or 255, which 16-bit pixels carry exactly.
    EXPECT_TRUE(rgb == screen.rgb);
}

TEST_F(ScreenshotCommand, PasswordsAndFailures)
{
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.password = "secret";
    ASSERT_TRUE(display.start(options)) << display.error();
    const std::string port = std::to_string(display.port());
    const std::string out = display.folder() + "/never.png";
    struct Case {
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {"vnc://127.0.0.1:" + port + " " + out,
         "halvane: the server wants a password and there is no terminal"},
        {"vnc://:wrong@127.0.0.1:" + port + " " + out, "halvane: authentication failed"},
        {"vnc://127.0.0.1:1 " + out, "halvane: the connection was refused"},
        {"'vnc://[::1' " + out, "halvane: cannot read the URL"},
        {"vnc://127.0.0.1:" + port, "usage: halvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramRun run = runProgram(display, c.arguments);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, -1) << "did not end by itself";
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_NE(::access(out.c_str(), F_OK), 0);
    }
    // The password the URL holds is used without asking: as written, percent-escaped, or as the
    // entry's VNC password parameter.
    for (const std::string& url : {"vnc://:secret@127.0.0.1:" + port, "vnc://:%73ecret@127.0.0.1:" + port,
                                   "vnc://127.0.0.1:" + port + "?vncPassword=secret"}) {
        SCOPED_TRACE(url);
        ::unlink(out.c_str());
        ProgramRun run = runProgram(display, shellQuote(url) + " " + out);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(::access(out.c_str(), F_OK), 0);
    }
}

} // namespace
