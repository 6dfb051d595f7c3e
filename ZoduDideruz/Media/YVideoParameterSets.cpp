#include "ZoduDideruz/Media/YVideoParameterSets.h"

#include "ZoduDideruz/Media/YNALBitReader.h"

#include <vector>

namespace {

// Largest picture side either reader gives; beyond it a set is taken as broken.
constexpr int64_t kVideoParameterSetsMaxSide = 16384;

bool videoParameterSetsHighProfile(uint32_t profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135: return true;
    default: return false;
    }
}

bool videoParameterSetsScalingList(YNALBitReader& bits, int size)
{
    int32_t last = 8;
    int32_t next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            int32_t delta = 0;
            if (!bits.se(&delta)) return false;
            next = ((last + delta) % 256 + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return true;
}

bool videoParameterSetsCropped(int64_t width, int64_t height, YVideoParameterSets::Picture* picture)
{
    if (width <= 0 || height <= 0 || width > kVideoParameterSetsMaxSide || height > kVideoParameterSetsMaxSide)
        return false;
    picture->width = int32_t(width);
    picture->height = int32_t(height);
    return true;
}

bool videoParameterSetsH264Chroma(YNALBitReader& bits, uint32_t profile, uint32_t* chroma, bool* separate)
{
    if (!videoParameterSetsHighProfile(profile)) return true;
    uint32_t flag = 0;
    if (!bits.ue(chroma) || *chroma > 3) return false;
    if (*chroma == 3 && (!bits.bits(1, &flag))) return false;
    *separate = flag;
    uint32_t scaling = 0;
    if (!bits.skipUE(2) || !bits.skip(1) || !bits.bits(1, &scaling)) return false;
    for (int i = 0; scaling && i < (*chroma != 3 ? 8 : 12); ++i) {
        uint32_t present = 0;
        if (!bits.bits(1, &present)) return false;
        if (present && !videoParameterSetsScalingList(bits, i < 6 ? 16 : 64)) return false;
    }
    return true;
}

bool videoParameterSetsH264Order(YNALBitReader& bits)
{
    uint32_t pocType = 0;
    if (!bits.skipUE() || !bits.ue(&pocType)) return false;
    if (pocType == 0) return bits.skipUE();
    if (pocType != 1) return pocType == 2;
    uint32_t cycle = 0;
    if (!bits.skip(1) || !bits.skipUE(2) || !bits.ue(&cycle) || cycle > 255) return false;
    return bits.skipUE(int(cycle));
}

bool videoParameterSetsHEVCProfileTierLevel(YNALBitReader& bits, uint32_t subLayers)
{
    if (!bits.skip(96)) return false;
    uint32_t present[8] = {};
    for (uint32_t i = 0; i < subLayers; ++i)
        if (!bits.bits(2, &present[i])) return false;
    if (subLayers > 0 && !bits.skip(2 * (8 - subLayers))) return false;
    for (uint32_t i = 0; i < subLayers; ++i) {
        if ((present[i] & 2) && !bits.skip(88)) return false;
        if ((present[i] & 1) && !bits.skip(8)) return false;
    }
    return true;
}

} // namespace

bool YVideoParameterSets::h264Picture(const uint8_t* sps, uint64_t length, Picture* picture)
{
    if (!sps || length < 4 || !picture) return false;
    const std::vector<uint8_t> rbsp = YNALBitReader::unescaped(sps, length);
    YNALBitReader bits(rbsp.data(), rbsp.size(), 8);
    uint32_t profile = 0, chroma = 1, refs = 0, widthMbs = 0, heightUnits = 0, frameOnly = 0, crop = 0;
    bool separate = false;
    if (!bits.bits(8, &profile) || !bits.skip(16) || !bits.skipUE()) return false;
    if (!videoParameterSetsH264Chroma(bits, profile, &chroma, &separate) || !videoParameterSetsH264Order(bits))
        return false;
    if (!bits.ue(&refs) || !bits.skip(1) || !bits.ue(&widthMbs) || !bits.ue(&heightUnits) || !bits.bits(1, &frameOnly))
        return false;
    if ((!frameOnly && !bits.skip(1)) || !bits.skip(1) || !bits.bits(1, &crop)) return false;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (crop && (!bits.ue(&left) || !bits.ue(&right) || !bits.ue(&top) || !bits.ue(&bottom))) return false;
    const bool mono = chroma == 0 || separate;
    const int64_t unitX = mono ? 1 : (chroma == 3 ? 1 : 2);
    const int64_t unitY = (mono ? 1 : (chroma == 1 ? 2 : 1)) * (2 - int64_t(frameOnly));
    picture->chromaFormat = chroma;
    return videoParameterSetsCropped((int64_t(widthMbs) + 1) * 16 - unitX * (int64_t(left) + right),
                                     (2 - int64_t(frameOnly)) * (int64_t(heightUnits) + 1) * 16 -
                                         unitY * (int64_t(top) + bottom),
                                     picture);
}

bool YVideoParameterSets::hevcPicture(const uint8_t* sps, uint64_t length, Picture* picture)
{
    if (!sps || length < 3 || !picture) return false;
    const std::vector<uint8_t> rbsp = YNALBitReader::unescaped(sps, length);
    YNALBitReader bits(rbsp.data(), rbsp.size(), 16);
    uint32_t subLayers = 0, chroma = 0, separate = 0, width = 0, height = 0, window = 0;
    if (!bits.skip(4) || !bits.bits(3, &subLayers) || !bits.skip(1)) return false;
    if (!videoParameterSetsHEVCProfileTierLevel(bits, subLayers) || !bits.skipUE() || !bits.ue(&chroma) || chroma > 3)
        return false;
    if (chroma == 3 && !bits.bits(1, &separate)) return false;
    if (!bits.ue(&width) || !bits.ue(&height) || !bits.bits(1, &window)) return false;
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (window && (!bits.ue(&left) || !bits.ue(&right) || !bits.ue(&top) || !bits.ue(&bottom))) return false;
    const bool mono = chroma == 0 || separate;
    const int64_t unitX = mono || chroma == 3 ? 1 : 2;
    const int64_t unitY = mono || chroma != 1 ? 1 : 2;
    picture->chromaFormat = chroma;
    return videoParameterSetsCropped(int64_t(width) - unitX * (int64_t(left) + right),
                                     int64_t(height) - unitY * (int64_t(top) + bottom), picture);
}
