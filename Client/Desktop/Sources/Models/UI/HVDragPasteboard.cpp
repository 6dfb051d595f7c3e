#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"

#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Engine/Clipboard/HVPasteboardManager.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"

namespace {

const char* const kHVDragPasteboardTag = "DragPasteboard";

bool listed(const YArray* types, const YString* type)
{
    if (!types || !type) return false;
    for (uint64_t i = 0; i < types->count(); ++i)
        if (type->isEqual(types->objectAtIndex(i))) return true;
    return false;
}

} // namespace

const YClassName HVDragPasteboard::kClassName = "HVDragPasteboard";

YSmartPtr<HVDragPasteboard> HVDragPasteboard::dragPasteboard()
{
    YSmartPtr<HVPasteboardManager> manager = HVPasteboardManager::sharedManager();
    if (!manager) return nullptr;
    YSmartPtr<HVPasteboard> pasteboard;
    YSmartPtr<YString> name = YString::stringWithUTF8String(HVPasteboardManager::kDragPboardName);
    if (manager->createPasteboard(name.get(), &pasteboard) != kYResultOK || !pasteboard) return nullptr;
    return YMake<HVDragPasteboard>(pasteboard);
}

HVDragPasteboard::HVDragPasteboard(YSmartPtr<HVPasteboard> pasteboard) : pasteboard_(std::move(pasteboard)) {}

void* HVDragPasteboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVDragPasteboard::declareTypes(const YArray* types, YObject* owner)
{
    pasteboard_->clear();
    declared_ = types ? YArray::arrayWithArray(types) : YArray::array();
    owner_ = owner;
}

bool HVDragPasteboard::setData(const YData* data, const YString* type)
{
    if (!data || !listed(declared_.get(), type)) return false;
    return pasteboard_->putItemFlavor(kItem, type, data, 0) == kYResultOK;
}

YSmartPtr<YArray> HVDragPasteboard::types()
{
    pasteboard_->synchronize();
    uint32_t count = 0;
    YSmartPtr<YArray> flavors;
    if (pasteboard_->getItemCount(&count) != kYResultOK || count == 0) return YArray::array();
    HVPasteboard::ItemID item = 0;
    if (pasteboard_->getItemIdentifier(1, &item) != kYResultOK) return YArray::array();
    if (pasteboard_->copyItemFlavors(item, &flavors) != kYResultOK || !flavors) return YArray::array();
    return flavors;
}

bool HVDragPasteboard::hasType(const YString* type) { return listed(types().get(), type); }

YSmartPtr<YData> HVDragPasteboard::dataForType(const YString* type)
{
    HVPasteboard::ItemID item = 0;
    YSmartPtr<YData> data;
    if (!type || pasteboard_->getItemIdentifier(1, &item) != kYResultOK) return nullptr;
    if (pasteboard_->copyItemFlavorData(item, type, &data) != kYResultOK) return nullptr;
    return data;
}

std::vector<HVDragPasteboard::Flavor> HVDragPasteboard::flavors()
{
    std::vector<Flavor> result;
    YSmartPtr<YArray> listedTypes = types();
    for (uint64_t i = 0; i < listedTypes->count(); ++i) {
        YSmartPtr<YString> type = listedTypes->objectAtIndexAs<YString>(i);
        if (YSmartPtr<YData> data = dataForType(type.get())) result.push_back({type, data});
    }
    return result;
}

void HVDragPasteboard::takeDrop(const std::vector<Flavor>& offered)
{
    pasteboard_->clear();
    owner_ = nullptr;
    YSmartPtr<YMutableArray> kept = YMutableArray::array();
    uint64_t total = 0;
    for (const Flavor& flavor : offered) {
        if (!flavor.type || !flavor.data || listed(kept.get(), flavor.type.get())) continue;
        if (HVDragPayloads::isInvalidPayload(flavor.type.get(), flavor.data.get())) {
            YLog(kHVDragPasteboardTag, this, kYLogLevelWarn, "refused drop of %s: no valid payload.", flavor.type->UTF8String());
            continue;
        }
        if (!HVPasteboardHelper::admitFlavorData(&total, flavor.data->length(), this)) continue;
        if (pasteboard_->putItemFlavor(kItem, flavor.type.get(), flavor.data.get(), 0) == kYResultOK)
            kept->addObject(flavor.type.get());
    }
    declared_ = kept;
}
