/*
 * Finds the first stream type of a wanted kind by walking the list that the implementation's
 * mediaTypes returns; a null list gives null.
 */
#include "ZoduDideruz/Media/YMediaDemuxer.h"

#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"

const YClassName YMediaDemuxer::kClassName = "YMediaDemuxer";

void* YMediaDemuxer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMediaType> YMediaDemuxer::firstOfKind(int32_t kind) const
{
    YSmartPtr<YArray> types = mediaTypes();
    if (!types) return nullptr;
    for (uint64_t index = 0; index < types->count(); ++index) {
        // An entry that is not a YMediaType casts to null and is passed over, so it does not end
        // the search.
        YMediaType* type = YCastPtr<YMediaType>(types->objectAtIndex(index));
        if (type && type->kind() == kind) return YSmartPtr<YMediaType>(type);
    }
    return nullptr;
}

YSmartPtr<YMediaType> YMediaDemuxer::audioType() const { return firstOfKind(kYMediaKindAudio); }

YSmartPtr<YMediaType> YMediaDemuxer::videoType() const { return firstOfKind(kYMediaKindVideo); }
