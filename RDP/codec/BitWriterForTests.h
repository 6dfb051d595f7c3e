#pragma once
// Test helper: builds bit streams most significant bit first, as the MPPC and RDP 8.0 payloads are.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvane::test {

class MsbBits {
public:
    MsbBits& put(uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0;) bits_.push_back((value >> i) & 1);
        return *this;
    }
    size_t count() const { return bits_.size(); }
    // The bits padded with zeros to whole bytes.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits_.size(); i++)
            if (bits_[i]) out[i / 8] |= uint8_t(0x80 >> (i % 8));
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

} // namespace halvane::test
