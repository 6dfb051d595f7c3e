#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionPushToken.h"

#include "RizuDuvadudova/YLocale.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

void HVGSConnectionPushToken::set(YObject* token, uint64_t notificationTypes)
{
    token_ = token;
    notificationTypes_ = notificationTypes;
    present_ = true;
}

YSmartPtr<YMutableDictionary> HVGSConnectionPushToken::takeUpdateBody()
{
    sent_ = true;
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    if (token_) body->setObjectForKey(token_, YStr("push_token").get());
    body->setObjectForKey(YNumber::numberWithUnsignedLongLong(notificationTypes_), YStr("notification_types").get());
    YSmartPtr<YString> language = YLocale::preferredLanguage();
    body->setObjectForKey(!language || language->length() == 0 ? YStr("en").get() : language.get(),
                          YStr("locale").get());
    return body;
}
