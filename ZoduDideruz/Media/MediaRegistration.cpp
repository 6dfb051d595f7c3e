// The media framework registers its one concrete vocabulary class; codec and device back ends
// register under the abstract names from their own modules.

#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterMedia()
{
    YClassFactory::sharedFactory()->registerClass(YMediaType::kClassName,
                                                  []() -> YObject* { return new YMediaType(); });
}
