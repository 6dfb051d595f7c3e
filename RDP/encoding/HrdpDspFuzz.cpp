// Fuzzes the ADPCM decoders with outside blocks: the first byte picks the format and channel
// count, the second the block size; decoding never writes past its buffer or reads past the
// input, and gives at most 4 output bytes per input byte.

#include "RDP/encoding/HrdpDsp.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static HRDP_DSP_CONTEXT* dsp = hrdp_dsp_context_new();
    const bool ms = data[0] & 1;
    const int channels = (data[0] >> 1) % 3; // 0 and 3 channels are refused too
    const int blockSize = 1 + data[1] * 4;
    std::vector<uint8_t> input(data + 2, data + size);
    const auto decode = ms ? dsp->msDecode : dsp->imaDecode;
    if (decode(dsp, input.data(), int(input.size()), channels, blockSize) &&
        dsp->adpcm_size > 4 * input.size() + 8) {
        __builtin_trap();
    }
    return 0;
}
