/*
 * Works out the content size a viewer window starts with from the window state stored with its
 * entry, next to the base class's few shared definitions. Each lookup that finds nothing logs it
 * and returns the whole default size.
 */
#include "Client/Desktop/Sources/Viewer/HVViewerWithActions.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>

const YClassName HVViewerWithActions::kClassName = "HVViewerWithActions";

namespace {

const char* const kHVViewerWithActionsTag = "ViewerA";
constexpr YIntSize kDefaultSize{1024, 768};

} // namespace

HVViewerWithActions::HVViewerWithActions(HVServerConnection* delegate) : delegate_(delegate) {}

HVViewerWithActions::~HVViewerWithActions() = default;

void* HVViewerWithActions::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YIntSize HVViewerWithActions::initialSize(const RFBServerSettings* settings)
{
    // Null settings are allowed and count as an entry without app settings.
    YSmartPtr<YDictionary> app = settings ? settings->appSpecificSettings() : nullptr;
    if (!app) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelDebug, "no app specific settings.");
        return kDefaultSize;
    }
    YSmartPtr<YDictionary> state = app->dictionaryForKey(YString::stringWithUTF8String("windowState").get());
    if (!state) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelWarn, "bad window state dict.");
        return kDefaultSize;
    }
    YSmartPtr<YNumber> width = state->numberForKey(YString::stringWithUTF8String("contentWidth").get());
    YSmartPtr<YNumber> height = state->numberForKey(YString::stringWithUTF8String("contentHeight").get());
    // One missing number discards the other too, so a stored side is never paired with a default
    // one.
    if (!width || !height) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelWarn, "bad contentWidth or contentHeight.");
        return kDefaultSize;
    }
    // The minimum applies to each side by itself, and the fraction is cut off at the end: a stored
    // 380 x 700.6 becomes 420 x 700. Zero and negative values end at the minimum.
    float w = std::max(420.0f, width->floatValue());
    float h = std::max(300.0f, height->floatValue());
    YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelDebug, "::initialSize(): stored content size: %f x %f.", double(w), double(h));
    return YIntSize{int64_t(w), int64_t(h)};
}
