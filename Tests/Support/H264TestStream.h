#pragma once
// H.264 streams made by outside tools for the codec tests: x264 encodes pictures that ffmpeg
// draws (its testsrc2 pattern), and ffmpeg decodes streams as the reference to compare with.

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

struct H264TestStream {
    std::vector<uint8_t> annexB; // the stream as x264 wrote it
    std::vector<uint8_t> yuv;    // the source pictures, I420, frames one after another
    int width = 0;
    int height = 0;
    int frames = 0;
};

// Encodes frames of the pattern at the size with x264 and the given options (for example
// "--profile baseline --aud"); empty bytes when a tool fails. The files lie in the test's home.
H264TestStream x264TestStream(const std::string& options, int width, int height, int frames);

// ffmpeg's decode of an Annex B stream as I420 frames one after another; empty on failure.
std::vector<uint8_t> ffmpegDecodeH264(const std::vector<uint8_t>& annexB);

// The bytes of a file (empty when it cannot be read) and a file written from bytes.
std::vector<uint8_t> readTestFile(const std::string& path);
bool writeTestFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The body of the first MP4 box of the type ("avcC", "hvcC") in a file; empty when there is none.
std::vector<uint8_t> mp4BoxBody(const std::vector<uint8_t>& file, const char* type);

// Runs a shell command with its output silenced; true when it exits with 0.
bool runQuietly(const std::string& command);

// Peak signal-to-noise ratio of two equally long 8-bit planes in decibels (99 when equal).
double planePSNR(const uint8_t* a, const uint8_t* b, size_t length);

} // namespace halvane::test
