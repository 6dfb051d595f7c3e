#pragma once
// What the format descriptions need of H.264 and HEVC sequence parameter sets: the picture
// size after cropping and the chroma format. Each reader takes the SPS from its NAL header and
// fails (false) on a set that ends early or holds a value out of range.

#include <cstdint>

class YVideoParameterSets {
public:
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        uint32_t chromaFormat = 1;
    };
    static bool h264Picture(const uint8_t* sps, uint64_t length, Picture* picture);
    static bool hevcPicture(const uint8_t* sps, uint64_t length, Picture* picture);

    YVideoParameterSets() = delete;
};
