/*
 * Owns the zeroed working block and paints two-colour blocks straight into its pixels, bypassing
 * the coefficients.
 */
#include "Engine/MVS/HVMVSCurrentBlock.h"

HVMVSCurrentBlock::HVMVSCurrentBlock()
{
    work_ = std::make_unique<HVMVSWorkBlock>();
    std::memset(work_.get(), 0, sizeof(HVMVSWorkBlock));
}

HVMVSCurrentBlock::~HVMVSCurrentBlock() = default;

void HVMVSCurrentBlock::mask(HVMVSBitReader* data, uint32_t set, uint32_t clear)
{
    uint32_t* out = reinterpret_cast<uint32_t*>(work_->pixels);
    const uint32_t rows = BitReadBits(data, 8);
    for (int32_t row = 0; row < 8; ++row) {
        uint32_t* line = out + row * 8;
        // A solid row has no byte of its own: rows = 0xA0 fills rows 0 and 2, and six more bytes
        // follow.
        if (rows & (0x80u >> row)) {
            for (int32_t i = 0; i < 8; ++i)
                line[i] = set;
            continue;
        }
        const uint32_t pixels = BitReadBits(data, 8);
        for (int32_t i = 0; i < 8; ++i)
            line[i] = (pixels & (0x80u >> i)) ? set : clear;
    }
}
