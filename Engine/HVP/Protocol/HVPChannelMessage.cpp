/*
 * Writes the type byte ahead of a subclass's fields and answers casts by class name.
 */
#include "Engine/HVP/Protocol/HVPChannelMessage.h"

#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

const YClassName HVPChannelMessage::kClassName = "HVPChannelMessage";

void* HVPChannelMessage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // MDataCoding is a second base, so its address may differ from the object's; the typed cast
    // adjusts the pointer before it becomes void*.
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return YObject::cast(name);
}

YResult HVPChannelMessage::encodeWithEncoder(MDataEncoder* encoder)
{
    const YResult result = encoder->encodeUInt8(type_, 0);
    return result < 0 ? result : encodeFields(encoder);
}

YResult HVPChannelMessage::decodeWithDecoder(MDataDecoder* decoder)
{
    return decodeFields(decoder);
}
