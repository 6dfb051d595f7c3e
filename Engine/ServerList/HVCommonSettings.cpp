#include "Engine/ServerList/HVCommonSettings.h"

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVSettingsModelImpl.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVCommonSettings::kClassName = "HVCommonSettings";

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

bool sameText(const YString* value, const char* literal)
{
    return value && value->compareCString(literal, kYStringEncodingUTF8) == 0;
}

} // namespace

HVCommonSettings::HVCommonSettings() : dictionary_(YMutableDictionary::dictionary()) {}

HVCommonSettings::~HVCommonSettings() = default;

void HVCommonSettings::setDictionary(YMutableDictionary* dictionary)
{
    dictionary_ = dictionary ? YSmartPtr<YMutableDictionary>(dictionary) : YMutableDictionary::dictionary();
}

void* HVCommonSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModel::cast(name);
}

YSmartPtr<YObject> HVCommonSettings::valueForKey(const YString* key) const
{
    return dictionary_->objectForKey(key);
}

YResult HVCommonSettings::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    dictionary_->setOptionalObjectForKey(value, const_cast<YString*>(key));
    return kYResultOK;
}

YSmartPtr<YMutableArray> HVCommonSettings::formItems(const YString* kind, const YObject* options)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory ? factory->implementationCount(true, HVSettingsModelImpl::kClassName) : 0;
    for (int64_t variant = 0; variant < count; ++variant) {
        YSmartPtr<YObject> made = factory->createInstance(true, HVSettingsModelImpl::kClassName, variant);
        YSmartPtr<HVSettingsModelImpl> model = YCast<HVSettingsModelImpl>(made.get());
        if (!model || !model->acceptsKind(kind, options)) continue;
        YSmartPtr<YMutableArray> list = model->formItems(kind, options, this);
        return list ? list : YMutableArray::array();
    }
    return YMutableArray::array();
}

YSmartPtr<YDictionary> HVCommonSettings::formItemForKey(const YString* key) const
{
    if (sameText(key, "categoryUID"))
        return YDictionary::dictionaryWithObjectForKey(text("serverListCategory"), text("type"));
    if (sameText(key, "categories"))
        return YDictionary::dictionaryWithObjectForKey(text("serverListCategories"), text("type"));
    if (sameText(key, "name"))
        return YDictionary::dictionaryWithObjectsAndKeys(text("string").get(), text("type").get(),
                                                         text("promptName").get(), text("promptValue").get(),
                                                         nullptr);
    if (sameText(key, "privacy.storeThumbnail"))
        return YDictionary::dictionaryWithObjectForKey(text("bool"), text("type"));
    return nullptr;
}

YSmartPtr<YString> HVCommonSettings::serverUid() const
{
    return dictionary_->stringForKey(text("serverUid"));
}

YSmartPtr<YString> HVCommonSettings::name() const
{
    return dictionary_->stringForKey(text("name"));
}

YSmartPtr<YString> HVCommonSettings::connectionType() const
{
    return dictionary_->stringForKey(text("connectionType"));
}

void HVCommonSettings::setServerUid(const YString* uid)
{
    dictionary_->setOptionalObjectForKey(const_cast<YString*>(uid), text("serverUid"));
}

void HVCommonSettings::setName(const YString* name)
{
    dictionary_->setOptionalObjectForKey(const_cast<YString*>(name), text("name"));
}

void HVCommonSettings::setCategories(const YArray* categories)
{
    dictionary_->setOptionalObjectForKey(const_cast<YArray*>(categories), text("categories"));
}

YResult HVCommonSettings::generateServerUid()
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    YSmartPtr<YString> uid = guid ? guid->string() : nullptr;
    if (!uid) return kYResultFail;
    setServerUid(uid);
    return kYResultOK;
}

YSmartPtr<YArray> HVCommonSettings::categories() const
{
    if (YSmartPtr<YArray> list = dictionary_->arrayForKey(text("categories"))) return list;
    if (YSmartPtr<YString> single = dictionary_->stringForKey(text("categoryUID")))
        return YArray::arrayWithObject(single);
    return YArray::array();
}

YResult HVCommonSettings::addCategories(const YArray* added)
{
    YSmartPtr<YMutableArray> list = YMutableArray::arrayWithArray(categories());
    for (YSmartPtr<YString> uid : YForEach<YString>(added))
        if (uid && !list->containsObject(uid)) list->addObject(uid);
    return setValueForKey(list, text("categories"));
}

YSmartPtr<YString> HVCommonSettings::agentMachineUID() const
{
    return stringForKey(text("agent.machineUID"));
}

YResult HVCommonSettings::setAgentMachineUID(const YString* uid)
{
    return setValueForKey(const_cast<YString*>(uid), text("agent.machineUID"));
}

bool HVCommonSettings::useCloud() const
{
    return sameText(stringForKey(text("agent.useAgentKind")), "agent.useCloud");
}

bool HVCommonSettings::storeThumbnail() const
{
    return dictionary_->boolForKey(text("privacy.storeThumbnail"));
}

void HVCommonSettings::setStoreThumbnail(bool store)
{
    dictionary_->setBoolForKey(store, text("privacy.storeThumbnail"));
}

YSmartPtr<HVServerInfo> HVCommonSettings::scannedServerInfo() const
{
    return dictionary_->objectForKeyAs<HVServerInfo>(text("scannedServerInfo"));
}

void HVCommonSettings::setScannedServerInfo(HVServerInfo* info)
{
    dictionary_->setOptionalObjectForKey(info, text("scannedServerInfo"));
}

YSmartPtr<HVServerInfoConnection> HVCommonSettings::scannedServerInfoConnection() const
{
    return dictionary_->objectForKeyAs<HVServerInfoConnection>(text("scannedServerInfoConnection"));
}

void HVCommonSettings::setScannedServerInfoConnection(HVServerInfoConnection* connection)
{
    dictionary_->setOptionalObjectForKey(connection, text("scannedServerInfoConnection"));
}

namespace {

// "macOS" and the scanned version, a trailing ".0" dropped from versions longer than that.
YSmartPtr<YString> macDescription(const HVServerInfo* info)
{
    YSmartPtr<YMutableString> result = YMutableString::stringWithCString("macOS", kYStringEncodingUTF8);
    YSmartPtr<YString> version = info && sameText(info->os(), "macOS") ? info->osVersion() : nullptr;
    if (!version) return result;
    if (version->length() > 2 && version->hasSuffix(text(".0")))
        version = version->substringToIndex(version->length() - 2);
    result->appendCharacter(u' ');
    result->appendString(version);
    return result;
}

YSmartPtr<YString> windowsDescription(const HVServerInfo* info)
{
    YSmartPtr<YMutableString> result = YMutableString::stringWithCString("Windows", kYStringEncodingUTF8);
    YSmartPtr<YString> osName = info && sameText(info->os(), "windows") ? info->osName() : nullptr;
    if (!osName) return result;
    result->appendCharacter(u' ');
    result->appendString(osName);
    return result;
}

} // namespace

YSmartPtr<YString> HVCommonSettings::hostOSDescription() const
{
    YSmartPtr<YString> hostOS = effectiveHostOS();
    if (sameText(hostOS, "windows")) return windowsDescription(scannedServerInfo());
    if (sameText(hostOS, "macosx")) return macDescription(scannedServerInfo());
    if (sameText(hostOS, "linux")) return text("Linux");
    return YString::string();
}

YSmartPtr<YString> HVCommonSettings::shortTypeLabel() const
{
    YSmartPtr<YMutableString> result = YMutableString::string();
    bool first = true;
    for (YSmartPtr<YString> label : YForEach<YString>(shortTypeLabels())) {
        if (!label) continue;
        if (!first) result->appendCharacter(u' ');
        result->appendString(label);
        first = false;
    }
    return result;
}
