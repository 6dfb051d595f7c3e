#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

YUpdaterFeedQuery::YUpdaterFeedQuery()
    : currentVersion_(YStr("1.0.0")), queryParameters_(YMutableDictionary::dictionary())
{
}

void YUpdaterFeedQuery::setApplicationInfo(const YString* name, const YString* version, int32_t build)
{
    applicationName_ = const_cast<YString*>(name);
    currentVersion_ = const_cast<YString*>(version);
    currentBuild_ = build;
    queryParameters_->setObjectForKey(YString::stringWithFormat("%s:%s:%d", YUTF8OrEmpty(name), YUTF8OrEmpty(version), build),
                                      YStr("a"));
}

void YUpdaterFeedQuery::setSystemInfo(const YString* text)
{
    queryParameters_->setObjectForKey(text ? const_cast<YString*>(text) : YStr("").get(), YStr("si"));
}

void YUpdaterFeedQuery::setDarkAppearance(bool dark)
{
    if (dark) queryParameters_->setObjectForKey(YStr("dark"), YStr("f"));
    else queryParameters_->removeObjectForKey(YStr("f"));
}

bool YUpdaterFeedQuery::darkAppearance() const
{
    return queryParameters_->objectForKey(YStr("f")) != nullptr;
}

YSmartPtr<YString> YUpdaterFeedQuery::feedAddress(const YString* appcastURL, const YString* deviceUID, uint32_t time)
{
    queryParameters_->setObjectForKey(deviceUID ? const_cast<YString*>(deviceUID) : YStr("unknown").get(), YStr("uid"));
    queryParameters_->setObjectForKey(YString::stringWithFormat("%u", static_cast<unsigned>(time)), YStr("ts"));
    return YString::stringWithFormat("%s?%s", YUTF8OrEmpty(appcastURL),
                                     YUTF8OrEmpty(YURL::queryStringFromDictionary(queryParameters_)));
}
