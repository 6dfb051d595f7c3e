#pragma once
// Helpers of the image coder tests: running the outside tools that make fixtures and act as
// oracles (ImageMagick's convert, djpeg, pngcheck, PIL), and reading what they write.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagetest {

inline std::string scratch(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
}

// Runs a shell command; its exit status, and its standard output in `out` when given.
inline int run(const std::string& command, std::vector<uint8_t>* out = nullptr)
{
    FILE* pipe = popen((command + (out ? "" : " >/dev/null")).c_str(), "r");
    if (!pipe) return -1;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        bytes.insert(bytes.end(), buffer, buffer + n);
    int status = pclose(pipe);
    if (out) *out = std::move(bytes);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const void* bytes, size_t length)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
}

inline YSmartPtr<YData> dataOf(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// Straight RGBA bytes of an image file as ImageMagick reads it.
inline std::vector<uint8_t> convertRGBA(const std::string& path)
{
    std::vector<uint8_t> out;
    if (run("convert '" + path + "' -depth 8 rgba:-", &out) != 0) out.clear();
    return out;
}

// RGB bytes of a JPEG as djpeg decodes it (the P6 header removed).
inline std::vector<uint8_t> djpegRGB(const std::string& path)
{
    std::vector<uint8_t> out;
    if (run("djpeg -pnm '" + path + "'", &out) != 0 || out.size() < 2 || out[0] != 'P' || out[1] != '6') return {};
    int fields = 0;
    size_t i = 2;
    while (i < out.size() && fields < 3) { // width, height, maximum
        while (i < out.size() && isspace(out[i]))
            ++i;
        while (i < out.size() && isdigit(out[i]))
            ++i;
        ++fields;
    }
    ++i; // the single white-space character before the samples
    return std::vector<uint8_t>(out.begin() + static_cast<long>(i), out.end());
}

// A 32 x 16 translucent picture made by PIL: (200, 100, 50, 128) first, then every alpha from
// 0 to 255 under seeded random colours, then transparent black.
inline const char* const kTranslucentPILPicture = R"(import random, sys
from PIL import Image
random.seed(135)
pixels = [(200, 100, 50, 128)] + [(random.randrange(256), random.randrange(256), random.randrange(256), a)
                                  for a in range(256)] + [(0, 0, 0, 0)] * 255
image = Image.new("RGBA", (32, 16))
image.putdata(pixels)
image.save(sys.stdout.buffer, "PNG")
)";

// A PNG's pixels as PIL reads them, in one of PIL's modes ("RGBA" straight, "RGBa" premultiplied).
inline std::vector<uint8_t> pilPixels(const std::vector<uint8_t>& png, const char* mode = "RGBA")
{
    return halvane::test::fromHex(halvane::test::runPython(
        std::string("import sys\nfrom PIL import Image\n"
                    "sys.stdout.write(Image.open(sys.argv[1]).convert(\"") +
            mode + "\").tobytes().hex())",
        png));
}

inline uint8_t premultiplied(uint8_t channel, uint8_t alpha)
{
    return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

} // namespace imagetest
