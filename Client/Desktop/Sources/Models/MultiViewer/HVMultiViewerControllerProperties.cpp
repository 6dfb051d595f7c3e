#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerControllerProperties.h"

#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <string>

namespace {

YSmartPtr<YString> propertyText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

enum class Kind { Double, Bool, Int };
struct Setting {
    const char* key;
    Kind kind;
};
const Setting kSettings[] = {
    {"multiViewerGridItemWidth", Kind::Double},    {"multiViewerSlideshowPeriod", Kind::Double},
    {"multiViewerShowServerInfo", Kind::Bool},     {"multiViewerServerTitleType", Kind::Int},
    {"multiViewerShowUserIcon", Kind::Bool},       {"multiViewerImageQuality", Kind::Int},
    {"multiViewerMoveMouseOnConnect", Kind::Bool},
};

} // namespace

void HVMultiViewerControllerProperties::read(YAppSettings* app)
{
    properties_ = YMutableDictionary::dictionary();
    for (const Setting& setting : kSettings) {
        YSmartPtr<YString> key = propertyText(setting.key);
        YSmartPtr<YNumber> value;
        if (setting.kind == Kind::Double)
            value = YNumber::numberWithDouble(YAppSettings::doubleForKey(app, key));
        if (setting.kind == Kind::Bool) value = YNumber::numberWithBool(YAppSettings::boolForKey(app, key));
        if (setting.kind == Kind::Int) value = YNumber::numberWithInt(YAppSettings::intForKey(app, key));
        properties_->setObjectForKey(value, key);
    }
}

void HVMultiViewerControllerProperties::store(const YString* key, YObject* value, YAppSettings* app)
{
    auto* number = YCastPtr<YNumber>(value);
    if (value) properties_->setObjectForKey(value, const_cast<YString*>(key));
    const std::string name = key->UTF8String();
    if (number && (name == "multiViewerGridItemWidth" || name == "multiViewerSlideshowPeriod")) {
        YAppSettings::setDoubleForKey(app, number->doubleValue(), key);
    } else if (number && (name == "multiViewerShowServerInfo" || name == "multiViewerShowUserIcon" ||
                          name == "multiViewerMoveMouseOnConnect")) {
        YAppSettings::setBoolForKey(app, number->boolValue(), key);
    } else if (number && (name == "multiViewerServerTitleType" || name == "multiViewerImageQuality")) {
        YAppSettings::setIntForKey(app, number->intValue(), key);
    }
}

int32_t HVMultiViewerControllerProperties::qualityLevel() const
{
    auto* number = YCastPtr<YNumber>(properties_->objectForKey(propertyText("multiViewerImageQuality")));
    return number ? number->intValue() : 1;
}

bool HVMultiViewerControllerProperties::boolProperty(const char* key) const
{
    auto* number = YCastPtr<YNumber>(properties_->objectForKey(propertyText(key)));
    return number && number->boolValue();
}

bool HVMultiViewerControllerProperties::titlesByAddress() const
{
    auto* type = YCastPtr<YNumber>(properties_->objectForKey(propertyText("multiViewerServerTitleType")));
    return type && type->intValue() != 0;
}
