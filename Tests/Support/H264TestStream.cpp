/*
 * Makes, decodes and measures H.264 test material by running ffmpeg and x264 through the shell and
 * passing the data in files under the test's home. Encoding and decoding share the quiet runner
 * and the byte file helpers, and a failed tool shows up as empty bytes. The box search and the
 * PSNR work on memory alone.
 */
#include "Tests/Support/H264TestStream.h"

#include "Tests/Support/TestHome.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace halvane::test {

std::vector<uint8_t> readTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeTestFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

bool runQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

H264TestStream x264TestStream(const std::string& options, int width, int height, int frames)
{
    static int serial = 0;
    // The serial number gives each call its own file names, so a later stream does not overwrite
    // an earlier one.
    const std::string base = testHome() + "/x264-" + std::to_string(++serial);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    H264TestStream stream;
    stream.width = width;
    stream.height = height;
    stream.frames = frames;
    const bool drawn = runQuietly("ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + size + ":rate=25 -frames:v " +
                                  std::to_string(frames) + " -pix_fmt yuv420p -f rawvideo " + base + ".yuv");
    const bool encoded = drawn && runQuietly("x264 --quiet --threads 1 " + options + " --input-res " + size +
                                             " --fps 25 -o " + base + ".264 " + base + ".yuv");
    // After a failure the sizes and frame count are still filled in; only the byte vectors are
    // empty.
    if (!encoded) return stream;
    stream.annexB = readTestFile(base + ".264");
    stream.yuv = readTestFile(base + ".yuv");
    return stream;
}

std::vector<uint8_t> ffmpegDecodeH264(const std::vector<uint8_t>& annexB)
{
    static int serial = 0;
    const std::string base = testHome() + "/ffdec-" + std::to_string(++serial);
    if (!writeTestFile(base + ".264", annexB)) return {};
    if (!runQuietly("ffmpeg -nostdin -y -f h264 -i " + base + ".264 -f rawvideo -pix_fmt yuv420p " + base + ".yuv"))
        return {};
    return readTestFile(base + ".yuv");
}

std::vector<uint8_t> mp4BoxBody(const std::vector<uint8_t>& file, const char* type)
{
    // The index points at the type field and starts at 4, because the box's four size bytes lie
    // before it.
    for (size_t i = 4; i + 4 <= file.size(); ++i) {
        if (std::memcmp(file.data() + i, type, 4) != 0) continue;
        // The size is big-endian and includes the 8 header bytes: 00 00 00 0F before the type
        // means 15, which leaves a body of 7 bytes.
        const size_t size = size_t(file[i - 4]) << 24 | size_t(file[i - 3]) << 16 | size_t(file[i - 2]) << 8 | file[i - 1];
        if (size < 8 || i - 4 + size > file.size()) return {};
        return std::vector<uint8_t>(file.begin() + long(i + 4), file.begin() + long(i - 4 + size));
    }
    return {};
}

double planePSNR(const uint8_t* a, const uint8_t* b, size_t length)
{
    double sum = 0;
    for (size_t i = 0; i < length; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Equal planes would divide by zero below, so they get a fixed high value.
    if (sum == 0 || length == 0) return 99.0;
    // If every sample differs by 1, the sum equals the length and the result is about 48.13 dB.
    return 10.0 * std::log10(255.0 * 255.0 * double(length) / sum);
}

} // namespace halvane::test
