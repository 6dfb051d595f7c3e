/*
 * Holds a server entry's settings in one string-keyed dictionary, which the typed accessors and
 * the keyed ones share, so a value written one way is seen the other way. Forms are not built
 * here: formItems finds a registered model that accepts the requested kind and hands it this
 * entry. The description methods combine stored values with the result of a network scan to make
 * display text. Many setters pass null on to the dictionary's optional setter, so callers need no
 * separate path for an absent value.
 */
#include "Engine/ServerList/HVCommonSettings.h"

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVSettingsModelImpl.h"
#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YGUID.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"

using rfb_settings::sameText;

const YClassName HVCommonSettings::kClassName = "HVCommonSettings";

// The dictionary exists from construction on, because the accessors use it without a null check.
HVCommonSettings::HVCommonSettings() : dictionary_(YMutableDictionary::dictionary()) {}

HVCommonSettings::~HVCommonSettings() = default;

void HVCommonSettings::setDictionary(YMutableDictionary* dictionary)
{
    // The given dictionary is held, not copied, so changes the caller makes to it later show up in
    // this entry. Null is replaced by a new empty one to keep the pointer usable.
    dictionary_ = dictionary ? YSmartPtr<YMutableDictionary>(dictionary) : YMutableDictionary::dictionary();
}

// Answers for its own name and leaves the others to the base, which keeps the whole chain of base
// classes reachable.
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
    // The key is checked before the dictionary is touched, so a failed call changes nothing. A
    // null value is not an error.
    if (!key) return kYResultInvalidArguments;
    dictionary_->setOptionalObjectForKey(value, const_cast<YString*>(key));
    return kYResultOK;
}

// Tries the registered models in order and lets the first that accepts the kind and options build
// the list. The result is never null: no factory, no match and a model returning null all give an
// empty list.
YSmartPtr<YMutableArray> HVCommonSettings::formItems(const YString* kind, const YObject* options)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    int64_t count = factory ? factory->implementationCount(true, HVSettingsModelImpl::kClassName) : 0;
    for (int64_t variant = 0; variant < count; ++variant) {
        YSmartPtr<YObject> made = factory->createInstance(true, HVSettingsModelImpl::kClassName, variant);
        YSmartPtr<HVSettingsModelImpl> model = YCast<HVSettingsModelImpl>(made.get());
        // An implementation that cannot be created or cast is passed over, so it does not stop the
        // search.
        if (!model || !model->acceptsKind(kind, options)) continue;
        // The search ends here even if the model returns null, so where two models accept the same
        // kind, the order of registration decides.
        YSmartPtr<YMutableArray> list = model->formItems(kind, options, this);
        return list ? list : YMutableArray::array();
    }
    return YMutableArray::array();
}

// Describes how one setting is edited, in the form of a small dictionary. Null means that this
// class has no item for the key.
YSmartPtr<YDictionary> HVCommonSettings::formItemForKey(const YString* key) const
{
    if (sameText(key, "categoryUID"))
        return YDictionary::dictionaryWithObjectForKey(YStr("serverListCategory"), YStr("type"));
    if (sameText(key, "categories"))
        return YDictionary::dictionaryWithObjectForKey(YStr("serverListCategories"), YStr("type"));
    // Arguments go value first, then key, so this yields type "string" and promptValue
    // "promptName". The call takes a variable argument list, hence the raw pointers and the
    // closing null.
    if (sameText(key, "name"))
        return YDictionary::dictionaryWithObjectsAndKeys(YStr("string").get(), YStr("type").get(),
                                                         YStr("promptName").get(), YStr("promptValue").get(),
                                                         nullptr);
    if (sameText(key, "privacy.storeThumbnail"))
        return YDictionary::dictionaryWithObjectForKey(YStr("bool"), YStr("type"));
    return nullptr;
}

YSmartPtr<YString> HVCommonSettings::serverUid() const
{
    return dictionary_->stringForKey(YStr("serverUid"));
}

YSmartPtr<YString> HVCommonSettings::name() const
{
    return dictionary_->stringForKey(YStr("name"));
}

YSmartPtr<YString> HVCommonSettings::connectionType() const
{
    return dictionary_->stringForKey(YStr("connectionType"));
}

void HVCommonSettings::setServerUid(const YString* uid)
{
    dictionary_->setOptionalObjectForKey(const_cast<YString*>(uid), YStr("serverUid"));
}

void HVCommonSettings::setName(const YString* name)
{
    dictionary_->setOptionalObjectForKey(const_cast<YString*>(name), YStr("name"));
}

void HVCommonSettings::setCategories(const YArray* categories)
{
    dictionary_->setOptionalObjectForKey(const_cast<YArray*>(categories), YStr("categories"));
}

// Replaces whatever uid the entry had. If no GUID text can be made it fails before the setter, so
// the old uid survives.
YResult HVCommonSettings::generateServerUid()
{
    YSmartPtr<YGUID> guid = YGUID::guid();
    YSmartPtr<YString> uid = guid ? guid->string() : nullptr;
    if (!uid) return kYResultFail;
    setServerUid(uid);
    return kYResultOK;
}

// The "categories" list wins over the single "categoryUID". With no list and a categoryUID of "A"
// the result is a list holding "A"; with neither it is empty, not null.
YSmartPtr<YArray> HVCommonSettings::categories() const
{
    if (YSmartPtr<YArray> list = dictionary_->arrayForKey(YStr("categories"))) return list;
    if (YSmartPtr<YString> single = dictionary_->stringForKey(YStr("categoryUID")))
        return YArray::arrayWithObject(single);
    return YArray::array();
}

YResult HVCommonSettings::addCategories(const YArray* added)
{
    // Starting from categories() carries a lone categoryUID into the stored list: with "A" there
    // and "B" added, "A" and "B" are stored. Later reads then use that list.
    YSmartPtr<YMutableArray> list = YMutableArray::arrayWithArray(categories());
    for (YSmartPtr<YString> uid : YForEach<YString>(added))
        if (uid && !list->containsObject(uid)) list->addObject(uid);
    return setValueForKey(list, YStr("categories"));
}

YSmartPtr<YString> HVCommonSettings::agentMachineUID() const
{
    return stringForKey(YStr("agent.machineUID"));
}

YResult HVCommonSettings::setAgentMachineUID(const YString* uid)
{
    return setValueForKey(const_cast<YString*>(uid), YStr("agent.machineUID"));
}

bool HVCommonSettings::useCloud() const
{
    // This setting is a named choice, not a boolean, so any other text reads as false.
    return sameText(stringForKey(YStr("agent.useAgentKind")), "agent.useCloud");
}

bool HVCommonSettings::storeThumbnail() const
{
    return dictionary_->boolForKey(YStr("privacy.storeThumbnail"));
}

void HVCommonSettings::setStoreThumbnail(bool store)
{
    dictionary_->setBoolForKey(store, YStr("privacy.storeThumbnail"));
}

YSmartPtr<HVServerInfo> HVCommonSettings::scannedServerInfo() const
{
    return dictionary_->objectForKeyAs<HVServerInfo>(YStr("scannedServerInfo"));
}

void HVCommonSettings::setScannedServerInfo(HVServerInfo* info)
{
    dictionary_->setOptionalObjectForKey(info, YStr("scannedServerInfo"));
}

YSmartPtr<HVServerInfoConnection> HVCommonSettings::scannedServerInfoConnection() const
{
    return dictionary_->objectForKeyAs<HVServerInfoConnection>(YStr("scannedServerInfoConnection"));
}

void HVCommonSettings::setScannedServerInfoConnection(HVServerInfoConnection* connection)
{
    dictionary_->setOptionalObjectForKey(connection, YStr("scannedServerInfoConnection"));
}

namespace {

// "macOS" and the scanned version, a trailing ".0" dropped from versions longer than that.
YSmartPtr<YString> macDescription(const HVServerInfo* info)
{
    YSmartPtr<YMutableString> result = YMutableString::stringWithCString("macOS", kYStringEncodingUTF8);
    // The version counts only if the scan itself reported macOS. An entry set to a Mac host whose
    // scan found something else gets the bare "macOS".
    YSmartPtr<YString> version = info && sameText(info->os(), "macOS") ? info->osVersion() : nullptr;
    if (!version) return result;
    // One ".0" is removed at most: "14.0" becomes "14", while "11.0.0" becomes "11.0".
    if (version->length() > 2 && version->hasSuffix(YStr(".0")))
        version = version->substringToIndex(version->length() - 2);
    result->appendCharacter(u' ');
    result->appendString(version);
    return result;
}

YSmartPtr<YString> windowsDescription(const HVServerInfo* info)
{
    YSmartPtr<YMutableString> result = YMutableString::stringWithCString("Windows", kYStringEncodingUTF8);
    // As with the Mac text, a scan that reported another system contributes nothing, and the
    // result is plain "Windows".
    YSmartPtr<YString> osName = info && sameText(info->os(), "windows") ? info->osName() : nullptr;
    if (!osName) return result;
    result->appendCharacter(u' ');
    result->appendString(osName);
    return result;
}

} // namespace

// The entry's effective host picks the text, and the scan can only add detail to it. The two use
// different spellings for a Mac, "macosx" here and "macOS" in the scan. An unlisted host gives an
// empty string, not null.
YSmartPtr<YString> HVCommonSettings::hostOSDescription() const
{
    YSmartPtr<YString> hostOS = effectiveHostOS();
    if (sameText(hostOS, "windows")) return windowsDescription(scannedServerInfo());
    if (sameText(hostOS, "macosx")) return macDescription(scannedServerInfo());
    if (sameText(hostOS, "linux")) return YStr("Linux");
    return YString::string();
}

YSmartPtr<YString> HVCommonSettings::shortTypeLabel() const
{
    YSmartPtr<YMutableString> result = YMutableString::string();
    // Tracks whether a label has been written, not the position, so a skipped null leaves no stray
    // space: "A", null, "B" gives "A B".
    bool first = true;
    for (YSmartPtr<YString> label : YForEach<YString>(shortTypeLabels())) {
        if (!label) continue;
        if (!first) result->appendCharacter(u' ');
        result->appendString(label);
        first = false;
    }
    return result;
}
