// The picture without a session: from the framebuffer layer of a renderer made here, written as
// an opaque PNG with the mode the umask gives, or one line that says why there is none; a failed
// write leaves nothing beside the target.

#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommandPicture.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using halvane::test::runPython;
using halvane::test::trimmed;

class HVScreenshotCommandPictureTest : public testing::Test {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/halvane-picture-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A renderer showing a framebuffer of the size, all of one colour (red in the lowest byte).
    YSmartPtr<HVGLRenderer> renderer(int64_t width, int64_t height, uint32_t rgba)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        EXPECT_EQ(framebuffer->setPhysicalSize(width, height), 0);
        framebuffer->fillRectRGBA(rgba, {0, 0, width, height});
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        YSmartPtr<HVGLRenderer> made = YMake<HVGLRenderer>();
        made->addLayer(layer.get());
        return made;
    }
    // "width height colour-type r g b" of the PNG's first pixel, as Python's zlib reads it.
    static std::string pngText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return trimmed(runPython(
            "import sys, struct, zlib\n"
            "d = open(sys.argv[1], \"rb\").read()\n"
            "assert d[:8] == b\"\\x89PNG\\r\\n\\x1a\\n\"\n"
            "i, idat, head = 8, b\"\", None\n"
            "while i < len(d):\n"
            "    n, = struct.unpack(\">I\", d[i:i + 4]); t = d[i + 4:i + 8]; c = d[i + 8:i + 8 + n]\n"
            "    if t == b\"IHDR\": head = struct.unpack(\">IIBB\", c[:10])\n"
            "    if t == b\"IDAT\": idat += c\n"
            "    i += 12 + n\n"
            "raw = zlib.decompress(idat)\n"
            "assert raw[0] in (0, 1)\n"
            "print(head[0], head[1], head[3], raw[1], raw[2], raw[3])\n",
            bytes));
    }

    std::string folder;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
};

TEST_F(HVScreenshotCommandPictureTest, TheFramebufferIsWrittenOpaqueWithTheModeOfTheUmask)
{
    const mode_t before = ::umask(027);
    const std::string path = folder + "/screen.png";
    HVScreenshotCommandPicture picture(path);
    ::umask(before);
    YSmartPtr<HVGLRenderer> shown = renderer(5, 3, 0x80302010u);
    picture.setRenderer(shown.get());
    EXPECT_EQ(picture.screenSize().width, 5);
    EXPECT_EQ(picture.screenSize().height, 3);

    EXPECT_EQ(picture.write(), "");
    EXPECT_EQ(pngText(path), "5 3 2 16 32 48"); // RGB, the alpha byte dropped
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(HVScreenshotCommandPictureTest, WithoutAPictureOrAPlaceForItOneLineSaysWhy)
{
    HVScreenshotCommandPicture none(folder + "/none.png");
    EXPECT_EQ(none.write(), "the session has no picture");
    EXPECT_EQ(none.screenSize().width, 0);
    YSmartPtr<HVGLRenderer> empty = YMake<HVGLRenderer>();
    none.setRenderer(empty.get());
    none.setTakesVideo(true); // and no video layer either
    EXPECT_EQ(none.write(), "the session has no picture");

    const std::string missing = folder + "/no/such/folder/screen.png";
    HVScreenshotCommandPicture nowhere(missing);
    YSmartPtr<HVGLRenderer> shown = renderer(2, 2, 0xFF0000FFu);
    nowhere.setRenderer(shown.get());
    EXPECT_EQ(nowhere.write(), "cannot write \"" + missing + "\": No such file or directory");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
}

} // namespace
