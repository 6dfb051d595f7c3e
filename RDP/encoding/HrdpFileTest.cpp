#include "RDP/encoding/HrdpFile.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>
#include <memory>

namespace fs = std::filesystem;

TEST(HrdpFile, BitmapOpensInPilWithItsSizeAndPixels)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 3 x 2, 32 bits per pixel, blue-green-red-unused bytes, top row first.
    const std::vector<uint8_t> pixels = {0, 0, 255, 0,   0, 255, 0, 0,   255, 0, 0, 0,
                                         10, 20, 30, 0,  40, 50, 60, 0,  70, 80, 90, 0};
    const std::string path = (fs::path(halvane::test::testHome()) / "screen.bmp").string();
    ASSERT_TRUE(hrdp_bitmap_write(path.c_str(), pixels.data(), 3, 2, 32));
    EXPECT_EQ(fs::file_size(path), 54u + 24);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string seen = halvane::test::trimmed(halvane::test::runPython(
        "import sys\n"
        "from PIL import Image\n"
        "image = Image.open(sys.argv[1])\n"
        "print(image.format, image.size)\n"
        "print([image.convert(\"RGB\").getpixel((x, y)) for y in range(2) for x in range(3)])\n",
        bytes));
    EXPECT_EQ(seen, "BMP (3, 2)\n[(255, 0, 0), (0, 255, 0), (0, 0, 255), (30, 20, 10), (60, 50, 40), (90, 80, 70)]");

    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_FALSE(hrdp_bitmap_write((fs::path(halvane::test::testHome()) / "no/such/x.bmp").c_str(), pixels.data(), 3, 2,
                                   32));
    EXPECT_NE(diagnostics->messagesOf("hrdp.encoding").find("failed to open file "), std::string::npos);
}

TEST(HrdpFile, PrivateFolderAndSeparators)
{
    const std::string folder = (fs::path(halvane::test::testHome()) / "private").string();
    ASSERT_TRUE(hrdp_mkdir(folder.c_str()));
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(hrdp_mkdir(folder.c_str())); // already there
    EXPECT_TRUE(hrdp_path_contains_separator("a/b"));
    EXPECT_FALSE(hrdp_path_contains_separator("a\\b"));
    EXPECT_FALSE(hrdp_path_contains_separator(nullptr));
}
