/*
 * Answers a cast to the extractor's own name and passes others to YObject.
 */
#include "ZoduDideruz/FileIcons/YFileIconExtractor.h"

const YClassName YFileIconExtractor::kClassName = "YFileIconExtractor";

void* YFileIconExtractor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
