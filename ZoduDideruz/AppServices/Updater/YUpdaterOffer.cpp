/*
 * Reads the package attributes of a feed item's enclosure into the offer and tells whether they
 * can be used.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdaterOffer.h"

#include "ZoduDideruz/AppServices/Updater/YDownloadQueue.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

namespace {

YSmartPtr<YString> offerAttribute(const YDictionary* values, const char* key)
{
    return values ? YCast<YString>(values->objectForKey(YStr(key))) : nullptr;
}

} // namespace

YUpdaterOffer::Package YUpdaterOffer::takePackage(const YDictionary* enclosure)
{
    // The members are overwritten before anything is checked, so their values count only when the
    // result is Taken.
    packageAddress_ = offerAttribute(enclosure, "url");
    YSmartPtr<YString> length = offerAttribute(enclosure, "length");
    packageLength_ = length ? length->intValue() : 0;
    packageSignature_ = offerAttribute(enclosure, "sparkle:dsaSignature");
    // A missing length was turned into 0 above, so one comparison covers both cases.
    if (!packageAddress_ || packageLength_ == 0 || !packageSignature_) return Package::MissingAttribute;
    YSmartPtr<YURL> url = YURL::URLWithString(packageAddress_);
    if (!YDownloadQueue::isSecureAddress(url)) return Package::InsecureAddress;
    return Package::Taken;
}
