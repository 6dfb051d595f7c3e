/*
 * Codes the server's capabilities, where each list is sent as repeated occurrences of one field
 * and not as a counted block. Decoding asks for the number of occurrences and reads them by index,
 * which keeps their order.
 */
#include "Engine/HVP/Protocol/Input/HVPInputMessageServerCaps.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <utility>

const YClassName HVPInputMessageServerCaps::kClassName = "HVPInputMessageServerCaps";

HVPInputMessageServerCaps::HVPInputMessageServerCaps(bool flag, YArray* shortcuts, std::vector<int64_t> values)
    : HVPInputMessage(kHVPInputServerCaps), flag_(flag), shortcuts_(shortcuts), values_(std::move(values))
{
}

void* HVPInputMessageServerCaps::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPInputMessage::cast(name);
}

YResult HVPInputMessageServerCaps::encodeFields(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeUInt8(flag_ ? 1 : 0, 1));
    const uint64_t count = shortcuts_ ? shortcuts_->count() : 0;
    // An empty or null array writes no field 2 at all, so the receiver cannot tell the two apart
    // and keeps the names it had.
    for (uint64_t index = 0; index < count; ++index)
        Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeObject(shortcuts_->objectAtIndex(index), 2));
    for (int64_t value : values_) Y_MEDIA_CHECK(kHVPInputMessageSource, encoder->encodeInt64(value, 3));
    return kYResultOK;
}

YResult HVPInputMessageServerCaps::decodeFields(MDataDecoder* decoder)
{
    uint8_t flag = 0;
    Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeUInt8(&flag, 1, 0));
    flag_ = flag != 0;
    // Zero occurrences skip the block; a sender therefore cannot clear the list by sending it
    // empty.
    if (const uint64_t count = decoder->countOfField(2)) {
        // Names are gathered in a new array, so the one held before is replaced as a whole and not
        // appended to.
        YSmartPtr<YMutableArray> names = YMake<YMutableArray>();
        for (uint64_t index = 0; index < count; ++index) {
            YSmartPtr<YString> name;
            Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeString(&name, 2, index));
            names->addObject(name.get());
        }
        shortcuts_ = names;
    }
    if (const uint64_t count = decoder->countOfField(3)) {
        // Sized up front, because decodeInt64 writes into existing elements.
        std::vector<int64_t> values(count);
        for (uint64_t index = 0; index < count; ++index) Y_MEDIA_CHECK(kHVPInputMessageSource, decoder->decodeInt64(&values[index], 3, index));
        values_ = std::move(values);
    }
    return kYResultOK;
}
