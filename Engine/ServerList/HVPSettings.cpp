#include "Engine/ServerList/HVPSettings.h"

#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/SettingsFormItems.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YResult.h"

using rfb_settings::addKeys;
using rfb_settings::sameText;
using rfb_settings::text;

const YClassName HVPSettings::kClassName = "HVPSettings";

namespace {

constexpr const char* kAuthType = "hvp.authType";
constexpr const char* kUsername = "hvp.username";
constexpr const char* kPassword = "hvp.password";
constexpr const char* kNeedStoreAuth = "hvp.needStoreAuth";
constexpr const char* kDisplayList = "hvp.display.list";
constexpr const char* kActiveDisplay = "hvp.activeDisplayID";

constexpr int32_t kAuthAccessCode = 5;
constexpr int32_t kAuthSystemLogon = 6;

// The number of a parameter's text, 0 when it does not read as one.
int64_t intOfText(const YString* value)
{
    int64_t number = 0;
    if (!value || value->getLongLongValue(&number) != kYResultOK) return 0;
    return number;
}

int32_t sizeOf(const YDictionary* display, const char* key)
{
    return display ? display->intForKey(text(key)) : 0;
}

// "Combined WxH" for entry 0, "Display i: WxH" for the others.
YSmartPtr<YString> displayTitle(const YDictionary* display, int64_t index)
{
    int width = sizeOf(display, "width");
    int height = sizeOf(display, "height");
    if (index == 0)
        return YString::stringWithFormat(YLocalizedString("Combined %dx%d", nullptr), width, height);
    return YString::stringWithFormat(YLocalizedString("Display %d: %dx%d", nullptr), static_cast<int>(index),
                                     width, height);
}

} // namespace

HVPSettings::HVPSettings() = default;
HVPSettings::~HVPSettings() = default;

void* HVPSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBServerSettings::cast(name);
}

void HVPSettings::registerClass()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (factory && factory->indexOfClass(true, kClassName) == YNotFound)
        factory->registerImplementation(kClassName, RFBServerSettings::kClassName, &create, 1);
}

YObject* HVPSettings::create()
{
    return new HVPSettings;
}

// Form and checks

YSmartPtr<YDictionary> HVPSettings::activeDisplayItem() const
{
    YSmartPtr<YMutableArray> values = YMutableArray::array();
    YSmartPtr<YMutableArray> titles = YMutableArray::array();
    int64_t index = 0;
    for (YSmartPtr<YObject> entry : YForEach<YObject>(displayList())) {
        YDictionary* display = YCastPtr<YDictionary>(entry.get());
        YSmartPtr<YNumber> id = display ? display->numberForKey(text("displayId")) : nullptr;
        values->addObject(id ? id : YNumber::numberWithUnsignedInt(0));
        titles->addObject(displayTitle(display, index++));
    }
    return settings_form::select(values, titles);
}

YSmartPtr<YDictionary> HVPSettings::formItemForKey(const YString* key) const
{
    using namespace settings_form;
    if (sameText(key, "hvp.port")) return prompted("int", "promptHVPPort");
    if (sameText(key, kUsername)) return prompted("string", "promptHVPUsername");
    if (sameText(key, kAuthType))
        return select(numbers({-1, 0, kAuthAccessCode, kAuthSystemLogon}),
                      titles({{"Ask If Needed"}, {"No Authentication"}, {"Access Code"}, {"System Logon"}}));
    if (sameText(key, "hvp.qualityLevel"))
        return select(
            texts({"hvp.qualityLevel.smooth", "hvp.qualityLevel.balanced", "apple.qualityLevel.sharp"}),
            nullptr);
    if (sameText(key, kActiveDisplay)) return activeDisplayItem();
    if (sameText(key, "hvp.keyboardMode"))
        return select(texts({"hvp.keyboardModeUnicode", "hvp.keyboardModeKeysyms"}), nullptr);
    return RFBServerSettings::formItemForKey(key);
}

YSmartPtr<YMutableArray> HVPSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::arrayWithArray(RFBServerSettings::validate());
    if (!useCloud() && (port() < 1 || port() > 65535))
        addValidateError(errors, this, text("hvp.port"), text("errorServerPort"));
    return errors;
}

// Hooks of the kind

bool HVPSettings::acceptsConnectionType(const YString* type) const
{
    return sameText(type, "connectionTypeHVP");
}

void HVPSettings::addSharedKeys(YMutableArray* keys) const
{
    addKeys(keys, {"hvp.port"});
    if (isStorableAuthType(intForKey(text(kAuthType)))) addKeys(keys, {kAuthType});
    addKeys(keys, {"hvp.keyboardMode"});
}

void HVPSettings::addDeviceKeys(YMutableArray* keys) const
{
    addKeys(keys, {"hvp.enableH264", "hvp.disableH264HWDec", "hvp.disableH264HWEnc", "hvp.enableHEVC",
                   "hvp.disableHEVCHWDec", "hvp.disableHEVCHWEnc", "hvp.enableScaling", "hvp.enableSound",
                   "hvp.qualityLevel", kActiveDisplay, "hvp.enablePrinting"});
}

YSmartPtr<YObject> HVPSettings::defaultValueForKey(const YString* key) const
{
    if (!key) return nullptr;
    if (sameText(key, kAuthType)) return YNumber::numberWithInt(-1);
    if (sameText(key, "hvp.keyboardMode")) return text("hvp.keyboardModeUnicode");
    if (sameText(key, "hvp.qualityLevel")) return text("hvp.qualityLevel.balanced");
    if (sameText(key, kActiveDisplay)) return YNumber::numberWithUnsignedInt(kAllDisplays);
    for (const char* on :
         {kNeedStoreAuth, "hvp.enableH264", "hvp.enableHEVC", "hvp.enableScaling", "hvp.enableSound"})
        if (sameText(key, on)) return YNumber::numberTrue();
    for (const char* off : {"hvp.disableH264HWDec", "hvp.disableH264HWEnc", "hvp.disableHEVCHWDec",
                            "hvp.disableHEVCHWEnc", "hvp.enablePrinting"})
        if (sameText(key, off)) return YNumber::numberFalse();
    return nullptr;
}

// Credentials

bool HVPSettings::isStorableAuthType(int64_t type)
{
    return type == -1 || type == 0 || type == kAuthAccessCode || type == kAuthSystemLogon;
}

void HVPSettings::importCredentials(const YDictionary* credentials)
{
    if (!credentials) return;
    // Straight into the keys: what the item holds is no change to be written back.
    if (YSmartPtr<YString> username = credentials->stringForKey(text("hvpUsername")))
        dictionary()->setObjectForKey(username, text(kUsername));
    if (YSmartPtr<YString> password = credentials->stringForKey(text("hvpPassword")))
        dictionary()->setObjectForKey(password, text(kPassword));
}

void HVPSettings::exportCredentials(YMutableDictionary* credentials) const
{
    if (!credentials || !needStoreAuth()) return;
    credentials->setOptionalObjectForKey(stringForKey(text(kUsername)), text("hvpUsername"));
    credentials->setOptionalObjectForKey(stringForKey(text(kPassword)), text("hvpPassword"));
}

bool HVPSettings::needStoreAuth() const
{
    return boolForKey(text(kNeedStoreAuth)) && isStorableAuthType(intForKey(text(kAuthType)));
}

void HVPSettings::setNeedStoreAuth(bool store)
{
    markCredentialsChanged();
    setBool(store, text(kNeedStoreAuth));
}

YSmartPtr<YArray> HVPSettings::secretKeys() const
{
    YSmartPtr<YMutableArray> keys = YMutableArray::arrayWithArray(RFBServerSettings::secretKeys());
    addKeys(keys, {kUsername, kPassword});
    return keys;
}

void HVPSettings::clearCredentials()
{
    markCredentialsChanged();
    for (const char* key : {kAuthType, kUsername, kPassword})
        setValueForKey(nullptr, text(key));
}

void HVPSettings::prepareCredentialsForSave()
{
    RFBServerSettings::prepareCredentialsForSave();
    if (needStoreAuth()) return;
    if (!isStorableAuthType(intForKey(text(kAuthType)))) {
        clearCredentials();
        return;
    }
    markCredentialsChanged();
    setValueForKey(nullptr, text(kPassword));
}

YSmartPtr<YString> HVPSettings::accountName() const
{
    loadCredentialsIfNeeded();
    return stringForKey(text(kUsername));
}

// URL and command parameters

void HVPSettings::applyCredentialParameters(const YDictionary* parameters)
{
    YSmartPtr<YString> username = parameters->stringForKey(text("username"));
    YSmartPtr<YString> accessCode = parameters->stringForKey(text("accessCode"));
    if (username) {
        loadCredentialsIfNeeded();
        setInt(kAuthSystemLogon, text(kAuthType));
        setValueForKey(username, text(kUsername));
        setValueForKey(parameters->stringForKey(text("password")), text(kPassword));
    } else if (accessCode) {
        loadCredentialsIfNeeded();
        setInt(kAuthAccessCode, text(kAuthType));
        setValueForKey(accessCode, text(kPassword));
    } else if (YSmartPtr<YString> auth = parameters->stringForKey(text("auth"))) {
        loadCredentialsIfNeeded();
        if (sameText(auth, "askObserve")) setInt(2, text(kAuthType));
        if (sameText(auth, "askControl")) setInt(3, text(kAuthType));
        if (sameText(auth, "askFT")) setInt(8, text(kAuthType));
    }
}

void HVPSettings::applyURLParameters(const YDictionary* parameters)
{
    if (!parameters) return;
    YSmartPtr<YNumber> port = parameters->numberForKey(text("urlPort"));
    if (!port) port = parameters->numberForKey(text("port"));
    if (port) setInt(port->intValue(), text("hvp.port"));
    applyCredentialParameters(parameters);
    if (YSmartPtr<YString> scaling = parameters->stringForKey(text("scaling")))
        setBool(intOfText(scaling) != 0, text("hvp.enableScaling"));
    if (YSmartPtr<YString> sound = parameters->stringForKey(text("sound")))
        setBool(intOfText(sound) != 0, text("hvp.enableSound"));
    YSmartPtr<YString> quality = parameters->stringForKey(text("quality"));
    if (sameText(quality, "smooth"))
        setValueForKey(text("hvp.qualityLevel.smooth"), text("hvp.qualityLevel"));
    if (sameText(quality, "sharp"))
        setValueForKey(text("apple.qualityLevel.sharp"), text("hvp.qualityLevel"));
    if (sameText(quality, "balanced"))
        setValueForKey(text("hvp.qualityLevel.balanced"), text("hvp.qualityLevel"));
    RFBServerSettings::applyURLParameters(parameters);
}

// Port and displays

int64_t HVPSettings::port() const
{
    YSmartPtr<YNumber> number = numberForKey(text("hvp.port"));
    return number ? number->longValue() : kDefaultPort;
}

void HVPSettings::setPort(int32_t port)
{
    setInt64(port, text("hvp.port"));
}

bool HVPSettings::hasMultipleDisplays() const
{
    YSmartPtr<YArray> displays = displayList();
    return displays && displays->count() > 1;
}

YSmartPtr<YArray> HVPSettings::displayList() const
{
    YSmartPtr<YObject> value = valueForKey(text(kDisplayList));
    return YCast<YArray>(value.get());
}

void HVPSettings::setDisplayList(const YArray* displays)
{
    dictionary()->setOptionalObjectForKey(const_cast<YArray*>(displays), text(kDisplayList));
}

int32_t HVPSettings::activeDisplayID() const
{
    YSmartPtr<YNumber> id = numberForKey(text(kActiveDisplay));
    return static_cast<int32_t>(id ? id->unsignedIntValue() : kAllDisplays);
}

void HVPSettings::setActiveDisplayID(int32_t displayID)
{
    dictionary()->setObjectForKey(YNumber::numberWithUnsignedInt(static_cast<uint32_t>(displayID)),
                                  text(kActiveDisplay));
}

YSmartPtr<YArray> HVPSettings::displayTitles() const
{
    YSmartPtr<YArray> displays = displayList();
    if (!displays) return nullptr;
    YSmartPtr<YMutableArray> titles = YMutableArray::array();
    int64_t index = 0;
    for (YSmartPtr<YObject> entry : YForEach<YObject>(displays))
        titles->addObject(displayTitle(YCastPtr<YDictionary>(entry.get()), index++));
    return titles;
}

YSmartPtr<YString> HVPSettings::protocolName() const
{
    return text("VESK");
}

YSmartPtr<YString> HVPSettings::displayModeIDKey(int64_t index)
{
    if (index < 0 || index > 9) return nullptr;
    return YString::stringWithFormat("hvp.display%dModeID", static_cast<int>(index));
}

int64_t HVPSettings::displayIndexForModeIDKey(const YString* key)
{
    for (int64_t index = 0; index <= 9; ++index)
        if (key && key->isEqual(displayModeIDKey(index))) return index;
    return -1;
}

YSmartPtr<YNumber> HVPSettings::displayModeID(int64_t index) const
{
    YSmartPtr<YString> key = displayModeIDKey(index);
    return key ? dictionary()->numberForKey(key) : nullptr;
}

void HVPSettings::setDisplayModeID(int64_t index, uint32_t mode)
{
    if (YSmartPtr<YString> key = displayModeIDKey(index))
        dictionary()->setObjectForKey(YNumber::numberWithUnsignedInt(mode), key);
}

void HVPSettings::setHostOS(const YString* system)
{
    dictionary()->setOptionalObjectForKey(const_cast<YString*>(system), text("hostOS"));
}
