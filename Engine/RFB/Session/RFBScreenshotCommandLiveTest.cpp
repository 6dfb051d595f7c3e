// The program's screenshot command against x11vnc under Xvfb and against Xvnc: the PNG it writes
// (checked by pngcheck, decoded by Python's zlib and by PIL) equals the X server's own screenshot
// (xwd, converted by ImageMagick) in full colour, also on a gradient that 16 bits a pixel would
// band; success prints nothing; failures, bad output paths among them, exit 1 with one clear line,
// leave no partial file and never wait for a terminal that is not there.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace halvane::test;

namespace {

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

// `prefix` goes before the program (setpriv ...); `limit`, when not empty, is a ulimit the shell
// sets before it execs the program.
ProgramRun runProgram(VNCTestDisplay& display, const std::string& arguments, const std::string& prefix = "",
                      const std::string& limit = "")
{
    ProgramRun run;
    const std::string program = prefix + shellQuote(halvane::test::halvaneProgramPath()) + " " + arguments;
    // setsid: no controlling terminal, as under a service or a pipe.
    const std::string command =
        limit.empty() ? program : "sh -c \"ulimit " + limit + "; exec " + program + "\"";
    run.status = display.run("setsid " + command + " </dev/null 2>&1", 40, &run.output);
    return run;
}

std::string urlOf(const VNCTestDisplay& display)
{
    return "vnc://127.0.0.1:" + std::to_string(display.port());
}

// Red across, green down, blue along the diagonal: nearly every pixel has low bits that 16 bits a
// pixel drop.
RGBImage gradient(int64_t width, int64_t height)
{
    RGBImage picture{width, height, std::vector<uint8_t>(size_t(width * height * 3))};
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            uint8_t* p = &picture.rgb[size_t((y * width + x) * 3)];
            p[0] = uint8_t(x * 255 / (width - 1));
            p[1] = uint8_t(y * 255 / (height - 1));
            p[2] = uint8_t(255 - (x + y) * 255 / (width + height - 2));
        }
    return picture;
}

RGBImage noise(int64_t width, int64_t height)
{
    RGBImage picture{width, height, patternBytes(size_t(width * height * 3), 7)};
    return picture;
}

// PIL's reading of the PNG (argv[1]) against ImageMagick's reading of the X server's xwd file:
// "<format> <mode> <width>x<height> differ=<pixels that differ> banded=<pixels a 565 copy of the
// reference would change>".
const char* kCompareWithPIL = R"(
import sys
from PIL import Image
shot = Image.open(sys.argv[1]); shot.load()
ref = Image.open(sys.argv[2]).convert("RGB")
mode = shot.mode
pixels = shot.convert("RGBA") if mode == "RGBA" else shot
opaque = mode != "RGBA" or pixels.getextrema()[3] == (255, 255)
a = list(shot.convert("RGB").getdata()) if shot.size == ref.size else []
b = list(ref.getdata())
differ = sum(1 for p, q in zip(a, b) if p != q) if a else -1
banded = sum(1 for q in b if (q[0] & 7, q[1] & 3, q[2] & 7) != (0, 0, 0))
print(shot.format, mode if opaque else "alpha", "%dx%d" % shot.size, "differ=%d" % differ, "banded=%d" % banded)
)";

// The entries of a folder, "." and ".." left out.
std::set<std::string> folderEntries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ScreenshotCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::X11vnc))
            HALVANE_REQUIRE_TOOL(tool);
        HALVANE_REQUIRE_TOOL("setsid");
        HALVANE_REQUIRE(::access(halvane::test::halvaneProgramPath().c_str(), X_OK) == 0, "program not built: " << halvane::test::halvaneProgramPath());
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
    std::vector<uint8_t> rgb = halvane::test::fromHex(decoded.substr(static_cast<size_t>(used)));
    RGBImage screen = display.screenshot();
    ASSERT_EQ(width, screen.width);
    ASSERT_EQ(height, screen.height);
    ASSERT_EQ(rgb.size(), screen.rgb.size());
    // The pattern's channels are 0 or 255, which 16-bit pixels carry exactly.
    EXPECT_TRUE(rgb == screen.rgb);
}

TEST_F(ScreenshotCommand, FullColourEqualsTheXServersScreenshotOnBothServers)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
        HALVANE_REQUIRE_TOOL(tool);
    for (const char* tool : {"display", "convert", "pngcheck"})
        HALVANE_REQUIRE_TOOL(tool);
    for (VNCTestDisplay::Server server : {VNCTestDisplay::Server::X11vnc, VNCTestDisplay::Server::Xvnc}) {
        SCOPED_TRACE(server == VNCTestDisplay::Server::Xvnc ? "Xvnc" : "x11vnc");
        VNCTestDisplay display;
        VNCTestDisplay::Options options;
        options.server = server;
        options.width = 640;
        options.height = 400;
        ASSERT_TRUE(display.start(options)) << display.error();
        ASSERT_TRUE(display.showPicture(gradient(options.width, options.height)));
        const std::string out = display.folder() + "/shot.png";
        // The entry's default is 16 bits a pixel; the command asks for full colour all the same.
        ProgramRun run = runProgram(display, shellQuote(urlOf(display)) + " " + shellQuote(out));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "") << "success prints nothing";
        EXPECT_EQ(display.run("pngcheck -q " + shellQuote(out)), 0);
        const std::string reference = display.folder() + "/reference.png";
        ASSERT_EQ(display.run("xwd -root -silent > " + display.folder() + "/screen.xwd && convert xwd:" +
                              display.folder() + "/screen.xwd " + reference),
                  0);
        std::string script = kCompareWithPIL;
        script.replace(script.find("sys.argv[2]"), 11, "\"" + reference + "\"");
        const std::string file = fileText(out);
        const std::string verdict = trimmed(runPython(script, std::vector<uint8_t>(file.begin(), file.end())));
        const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
        EXPECT_EQ(verdict.substr(0, verdict.find(" banded=")), "PNG RGB " + size + " differ=0");
        // The picture is one 16 bits a pixel would change almost everywhere.
        int banded = 0;
        ASSERT_EQ(std::sscanf(verdict.c_str() + verdict.find("banded=") + 7, "%d", &banded), 1) << verdict;
        EXPECT_GT(banded, options.width * options.height * 9 / 10);
    }
}

TEST_F(ScreenshotCommand, LoggingOptionsStillTurnTheLogOn)
{
    VNCTestDisplay display;
    ASSERT_TRUE(display.start({})) << display.error();
    const std::string out = display.folder() + "/shot.png";
    ProgramRun run = runProgram(display, "--yloglevel=info " + shellQuote(urlOf(display)) + " " + shellQuote(out));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("starting: "), std::string::npos) << run.output;
}

TEST_F(ScreenshotCommand, BadOutputPathsFailWithOneLineAndLeaveNothing)
{
    VNCTestDisplay display;
    ASSERT_TRUE(display.start({})) << display.error();
    // Noise: a file far larger than the size limit below.
    ASSERT_TRUE(display.showPicture(noise(320, 200)));
    const std::string folder = display.folder() + "/out";
    const std::string locked = display.folder() + "/locked";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    std::ofstream(folder + "/plain") << "a file";
    std::ofstream(folder + "/kept.png") << "the picture before";
    // Root writes into any folder unless it gives up the capability to.
    std::string unprivileged;
    if (::geteuid() == 0) {
        HALVANE_REQUIRE_TOOL("setpriv");
        unprivileged = "setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- ";
    }
    struct Case {
        const char* what;
        std::string path;
        std::string prefix;
        std::string limit;
        std::string line;
    };
    const Case cases[] = {
        {"folder that does not exist", folder + "/missing/shot.png", "", "",
         "No such file or directory"},
        {"a file in place of the folder", folder + "/plain/shot.png", "", "", "Not a directory"},
        {"folder not writable", locked + "/shot.png", unprivileged, "", "Permission denied"},
        // The limit is in blocks of at least 512 bytes: the PNG fails part-way.
        {"file-size limit reached midway", folder + "/kept.png", "", "-f 8", "File too large"},
    };
    const std::set<std::string> before = folderEntries(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = runProgram(display, shellQuote(urlOf(display)) + " " + shellQuote(c.path), c.prefix,
                                    c.limit);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_EQ(run.output, "halvane: cannot write \"" + c.path + "\": " + c.line + "\n");
        EXPECT_EQ(folderEntries(folder), before);
        EXPECT_TRUE(folderEntries(locked).empty());
    }
    EXPECT_EQ(fileText(folder + "/kept.png"), "the picture before");
    // The same limit, large enough: the file is written whole.
    ProgramRun run = runProgram(display, shellQuote(urlOf(display)) + " " + shellQuote(folder + "/kept.png"),
                                "", "-f 4096");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(display.run("pngcheck -q " + shellQuote(folder + "/kept.png")), 0);
    EXPECT_EQ(folderEntries(folder), before);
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
        {"vnc://127.0.0.1:" + port + " extra " + out, "usage: halvane"},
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

// The screenshot job starts quickly because the program it runs in loads nothing of the window
// program: neither the toolkit nor the print system nor the PDF library nor the media codecs (as
// the dynamic loader, asked by ldd, would map them at its start).
TEST(ScreenshotCommandProgram, LoadsNeitherTheToolkitNorThePrintSystemNorThePDFLibraryNorTheMediaCodecs)
{
    const std::string program = halvaneProgramPath();
    HALVANE_REQUIRE(!program.empty() && access(program.c_str(), X_OK) == 0, "program not built: " << program);
    HALVANE_REQUIRE(!findTool("ldd").empty(), "ldd is missing");
    const std::string libraries = commandOutput("ldd " + shellQuote(program));
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    for (const char* unwanted : {"libQt6", "libcups", "libpoppler", "libavcodec", "libpulse"})
        EXPECT_EQ(libraries.find(unwanted), std::string::npos) << unwanted << " in\n" << libraries;
}
