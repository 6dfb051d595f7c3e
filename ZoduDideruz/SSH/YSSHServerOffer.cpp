#include "ZoduDideruz/SSH/YSSHServerOffer.h"

namespace {

constexpr size_t kOfferLineLimit = 1024;
constexpr size_t kOfferLinesBefore = 32;
constexpr uint32_t kOfferPacketLimit = 35000;
constexpr uint8_t kOfferKexInit = 20;
constexpr size_t kOfferCookie = 16;

class YSSHOfferReader {
public:
    YSSHOfferReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
    bool u32(uint32_t* value)
    {
        if (length_ - at_ < 4) return false;
        *value = uint32_t(bytes_[at_]) << 24 | uint32_t(bytes_[at_ + 1]) << 16 | uint32_t(bytes_[at_ + 2]) << 8 |
                 bytes_[at_ + 3];
        at_ += 4;
        return true;
    }
    bool u8(uint8_t* value)
    {
        if (length_ - at_ < 1) return false;
        *value = bytes_[at_++];
        return true;
    }
    bool skip(size_t count)
    {
        if (length_ - at_ < count) return false;
        at_ += count;
        return true;
    }
    // A name-list: comma-separated printable names, none empty (an empty list has no names).
    bool names(YSSHServerOffer::Names* out)
    {
        uint32_t size = 0;
        if (!u32(&size) || length_ - at_ < size) return false;
        const char* text = reinterpret_cast<const char*>(bytes_ + at_);
        at_ += size;
        if (size == 0) return true;
        std::string name;
        for (uint32_t i = 0; i <= size; ++i) {
            if (i == size || text[i] == ',') {
                if (name.empty()) return false;
                out->push_back(name);
                name.clear();
            } else if (text[i] > ' ' && text[i] < 127) {
                name += text[i];
            } else {
                return false;
            }
        }
        return true;
    }
    const uint8_t* here() const { return bytes_ + at_; }
    size_t left() const { return length_ - at_; }

private:
    const uint8_t* bytes_;
    size_t length_;
    size_t at_ = 0;
};

// The offset just past the identification line ("SSH-" up to LF); lines before it are skipped.
std::optional<size_t> offerPacketStart(const uint8_t* bytes, size_t length)
{
    size_t start = 0;
    for (size_t line = 0; line <= kOfferLinesBefore; ++line) {
        size_t end = start;
        while (end < length && bytes[end] != '\n' && end - start < kOfferLineLimit) ++end;
        if (end >= length || bytes[end] != '\n') return std::nullopt;
        const bool identification = end - start >= 4 && bytes[start] == 'S' && bytes[start + 1] == 'S' &&
                                    bytes[start + 2] == 'H' && bytes[start + 3] == '-';
        start = end + 1;
        if (identification) return start;
    }
    return std::nullopt;
}

} // namespace

std::optional<YSSHServerOffer> YSSHServerOffer::parse(const uint8_t* bytes, size_t length)
{
    if (!bytes) return std::nullopt;
    const std::optional<size_t> start = offerPacketStart(bytes, length);
    if (!start) return std::nullopt;
    YSSHOfferReader packet(bytes + *start, length - *start);
    uint32_t packetLength = 0;
    uint8_t padding = 0;
    if (!packet.u32(&packetLength) || packetLength > kOfferPacketLimit || packetLength > packet.left() ||
        !packet.u8(&padding) || padding >= packetLength)
        return std::nullopt;
    YSSHOfferReader payload(packet.here(), packetLength - 1 - padding);
    uint8_t message = 0;
    if (!payload.u8(&message) || message != kOfferKexInit || !payload.skip(kOfferCookie)) return std::nullopt;
    YSSHServerOffer offer;
    for (Names& list : offer.lists_)
        if (!payload.names(&list)) return std::nullopt;
    return offer;
}
