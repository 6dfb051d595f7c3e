#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItem.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemContentView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName HVServerCollectionItem::kClassName = "HVServerCollectionItem";

namespace {
const char* const kHVServerCollectionItemTag = "CollectionItem";

bool HVServerCollectionItemFlag(const YDictionary* record, const char* key)
{
    YSmartPtr<YNumber> number = record ? record->objectForKeyAs<YNumber>(YStr(key).get()) : nullptr;
    return number && number->boolValue();
}
}

HVServerCollectionItem::HVServerCollectionItem()
{
    m_view = YMake<HVServerCollectionItemView>();
    m_view->setFrameSize(YSize{190, 194});
    m_view->setMouseUpHandler([this](const HVEvent& event) { mouseUp(event); });
    setView(m_view);
    HVServerCollectionItemContentView* content = m_view->contentView();
    content->matchedButton()->setAction([this](HVControl*) { matchedAction(); });
    content->settingsButton()->setAction([this](HVControl*) { settingsAction(); });
    content->nameTextField()->setDelegate(this);
}

void* HVServerCollectionItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVCollectionViewItem::cast(name);
}

HVServerCollectionItemContentView* HVServerCollectionItem::contentView() const
{
    return m_view->contentView();
}

void HVServerCollectionItem::setupControls(const YDictionary* record)
{
    HVServerCollectionItemContentView* content = contentView();
    if (!record) return;
    YSmartPtr<YString> name = record->objectForKeyAs<YString>(YStr("normalname").get());
    content->nameTextField()->setStringValue(name ? name.get() : YString::string().get());
    YSmartPtr<YString> address = record->objectForKeyAs<YString>(YStr("normaladdress").get());
    content->addressTextField()->setAddress(address.get(), HVServerCollectionItemFlag(record, "iscloud"));
    HVServerImageView* image = content->imageView();
    if (YSmartPtr<YData> thumbnail = record->objectForKeyAs<YData>(YStr("thumbnail").get())) {
        image->setImage(HVServerListImages::imageWithData(thumbnail.get()).get());
        image->setDrawBorder(true);
    } else {
        YSmartPtr<YString> os = record->objectForKeyAs<YString>(YStr("serveros").get());
        image->setImage(HVServerListImages::imageNamed(YUTF8OrEmpty(HVServerListViewController::thumbnailByOS(os.get()))).get());
        image->setDrawBorder(false);
    }
    content->setIsOnline(HVServerCollectionItemFlag(record, "isonline"));
    content->setHasMatched(HVServerCollectionItemFlag(record, "hasmatchedstored"));
    content->setIsStored(HVServerCollectionItemFlag(record, "isstoredscanner"));
    std::string labels;
    YSmartPtr<YArray> protocols = record->objectForKeyAs<YArray>(YStr("protocolheuristics").get());
    for (uint64_t i = 0; protocols && i < protocols->count(); ++i) {
        if (i > 0) labels += " ";
        labels += YUTF8OrEmpty(YCastPtr<YString>(protocols->objectAtIndex(i)));
    }
    content->protocolsTextField()->setStringValue(YString::stringWithUTF8String(labels.c_str()).get());
    YSmartPtr<YNumber> state = record->objectForKeyAs<YNumber>(YStr("connectionstate").get());
    const int32_t value = state ? state->intValue() : 0;
    if (value >= 1 && value <= 3) {
        image->setDrawOverlay(true);
        image->progressIndicator()->startAnimation();
    } else {
        image->progressIndicator()->stopAnimation();
        image->setDrawOverlay(false);
    }
    content->setNeedsLayout();
    m_view->setNeedsLayout();
}

void HVServerCollectionItem::setSelected(bool selected)
{
    HVCollectionViewItem::setSelected(selected);
    contentView()->setSelected(selected);
    m_view->setNeedsDisplay();
}

void HVServerCollectionItem::mouseUp(const HVEvent& event)
{
    if (event.clickCount != 2) return;
    YLogAction(kHVServerCollectionItemTag, this, "double click.");
    if (m_delegate) m_delegate->itemViewDoubleClickAction(this);
}

void HVServerCollectionItem::matchedAction()
{
    YLogAction(kHVServerCollectionItemTag, this, "matched.");
    if (m_delegate) m_delegate->itemViewMatchedAction(this);
}

void HVServerCollectionItem::settingsAction()
{
    YLogAction(kHVServerCollectionItemTag, this, "settings.");
    if (m_delegate) m_delegate->itemViewSettingsAction(this);
}

void HVServerCollectionItem::controlTextDidEndEditing(HVTextField* field)
{
    if (m_delegate && field) m_delegate->itemViewNameEdited(this, field->stringValue());
}
