#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemView.h"

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStatusAndProtocolsView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemViewNameTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <string>

const YClassName HVServerTableItemView::kClassName = "HVServerTableItemView";

namespace {
HVTextStyle HVServerTableItemStyle(double size, HVColorValue color)
{
    HVTextStyle style;
    style.fontSize = size;
    style.color = color;
    return style;
}

double HVServerTableItemNatural(const HVView* view, bool width)
{
    const YSize size = view->intrinsicContentSize();
    if (width) return size.width >= 0 ? size.width : view->frame().width;
    return size.height >= 0 ? size.height : view->frame().height;
}
}

HVServerTableItemView::HVServerTableItemView()
{
    setIdentifier(YStr("list_cell").get());
    m_imageView = YMake<HVServerImageView>(YRect{}, false);
    m_imageView->setBorderColor(HVColor::serversThumbBorderColor());
    m_nameTextField = YMake<HVServerTableItemViewNameTextField>();
    m_nameTextField->setEditable(true);
    m_nameTextField->setBezeled(false);
    m_nameTextField->setDrawsBackground(false);
    m_nameTextField->setTextStyle(HVServerTableItemStyle(14, HVColor::serversListTitleTextColor()));
    m_nameTextField->setDelegate(this);
    m_nameTextField->setContextMenuShown([this] { return isContextMenuShown(); });
    m_addressTextField = YMake<HVServerListAddressView>();
    m_addressTextField->setTextStyle(HVServerTableItemStyle(9, HVColor::serversListSubtitleTextColor()));
    m_statusAndProtocolsInfoView = YMake<HVServerListStatusAndProtocolsView>();
    m_statusAndProtocolsInfoView->setBackingColor(HVColor::serversListProtocolsBadgeColor());
    m_buttonsView = YMake<HVStackView>();
    m_buttonsView->setOrientation(kHVStackOrientationHorizontal);
    m_contentView = YMake<HVView>();
    m_contentView->addSubview(m_nameTextField);
    m_contentView->addSubview(m_addressTextField);
    m_contentView->addSubview(m_statusAndProtocolsInfoView);
    addSubview(m_imageView);
    addSubview(m_contentView);
    addSubview(m_buttonsView);
    setNeedsLayout();
}

void* HVServerTableItemView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerTableItemView::setServerItem(const YDictionary* record)
{
    m_serverItem = const_cast<YDictionary*>(record);
}

bool HVServerTableItemView::flag(const char* key) const
{
    YSmartPtr<YNumber> number = m_serverItem ? m_serverItem->objectForKeyAs<YNumber>(YStr(key).get()) : nullptr;
    return number && number->boolValue();
}

bool HVServerTableItemView::isContextMenuShown() const
{
    return m_delegate && m_delegate->isContextMenuShown();
}

void HVServerTableItemView::layout()
{
    setupLayout();
}

void HVServerTableItemView::setupLayout()
{
    const YRect area = bounds();
    // Thumbnail 8 points from top and bottom, 1.33 times as wide as high, 16 from the left.
    const double thumbHeight = std::max(0.0, area.height - 16);
    const double thumbWidth = 1.33 * thumbHeight;
    m_imageView->setFrame(YRect{16, 8, thumbWidth, thumbHeight});
    // The buttons collapse to nothing when empty; with the star they take its width.
    double buttonsWidth = 0;
    for (HVView* view : m_buttonsView->views()) buttonsWidth += HVServerTableItemNatural(view, true);
    m_buttonsView->setFrame(YRect{area.width - 16 - buttonsWidth, (area.height - 50) / 2, buttonsWidth, 50});
    const double contentX = 16 + thumbWidth + 16;
    const double contentWidth = std::max(0.0, m_buttonsView->frame().x - 16 - contentX);
    // Name, 8, address, 11, badge bar of 18, from the top; the block centred vertically.
    const double nameHeight = HVServerTableItemNatural(m_nameTextField, false);
    const double addressHeight = HVServerTableItemNatural(m_addressTextField, false);
    const double contentHeight = nameHeight + 8 + addressHeight + 11 + 18;
    m_contentView->setFrame(YRect{contentX, (area.height - contentHeight) / 2, contentWidth, contentHeight});
    m_statusAndProtocolsInfoView->setFrame(
        YRect{0, 0, std::min(contentWidth, m_statusAndProtocolsInfoView->fittingWidth()), 18});
    m_addressTextField->setFrame(
        YRect{0, 18 + 11, std::min(contentWidth, HVServerTableItemNatural(m_addressTextField, true)), addressHeight});
    m_nameTextField->setFrame(YRect{0, 18 + 11 + addressHeight + 8, contentWidth, nameHeight});
}

void HVServerTableItemView::setupForServerItem()
{
    if (!m_serverItem) return;
    YSmartPtr<YString> name = m_serverItem->objectForKeyAs<YString>(YStr("normalname").get());
    m_nameTextField->setStringValue(name ? name.get() : YString::string().get());
    const bool stored = flag("isstoredscanner");
    m_nameTextField->setEditable(stored);
    YSmartPtr<YString> address = m_serverItem->objectForKeyAs<YString>(YStr("normaladdress").get());
    m_addressTextField->setAddress(address.get(), flag("iscloud"));
    if (YSmartPtr<YData> thumbnail = m_serverItem->objectForKeyAs<YData>(YStr("thumbnail").get())) {
        m_imageView->setImage(HVServerListImages::imageWithData(thumbnail.get()).get());
        m_imageView->setDrawBorder(true);
    } else {
        YSmartPtr<YString> os = m_serverItem->objectForKeyAs<YString>(YStr("serveros").get());
        YSmartPtr<YString> placeholder = HVServerListViewController::thumbnailByOS(os.get());
        m_imageView->setImage(HVServerListImages::imageNamed(YUTF8OrEmpty(placeholder)).get());
        m_imageView->setDrawBorder(false);
    }
    clearStatusAndProtocolsInfoView();
    clearButtonsView();
    setupMatchStatus();
    setupStatusButton();
    setupProtocols();
    setupProgressIndicator();
    setNeedsLayout();
    setNeedsDisplay();
}

void HVServerTableItemView::clearStatusAndProtocolsInfoView()
{
    std::vector<HVView*> views = m_statusAndProtocolsInfoView->views();
    for (HVView* view : views) m_statusAndProtocolsInfoView->removeView(view);
}

void HVServerTableItemView::clearButtonsView()
{
    std::vector<HVView*> views = m_buttonsView->views();
    for (HVView* view : views) m_buttonsView->removeView(view);
    m_matchedButton = nullptr;
}

void HVServerTableItemView::setupMatchStatus()
{
    if (!flag("hasmatchedstored")) return;
    m_matchedButton = YMake<HVServerListStarButton>();
    m_matchedButton->setAction([this](HVControl*) { matchedAction(); });
    m_matchedButton->setBackgroundStyle(backgroundStyle());
    m_buttonsView->addView(m_matchedButton, kHVStackViewGravityTrailing);
}

void HVServerTableItemView::setupStatusButton()
{
    if (!flag("isonline")) return;
    YSmartPtr<HVPictureView> online = YMake<HVPictureView>();
    online->setImage(HVServerListImages::imageNamed("SLOnlineLarge").get());
    online->setFrameSize(online->intrinsicContentSize());
    m_statusAndProtocolsInfoView->addView(online, kHVStackViewGravityLeading);
}

void HVServerTableItemView::setupProtocols()
{
    YSmartPtr<YArray> labels = m_serverItem->objectForKeyAs<YArray>(YStr("protocolheuristics").get());
    for (uint64_t i = 0; labels && i < labels->count(); ++i) {
        YString* label = YCastPtr<YString>(labels->objectAtIndex(i));
        if (!label) continue;
        YSmartPtr<HVTextField> badge = YMake<HVTextField>();
        badge->setEditable(false);
        badge->setBezeled(false);
        badge->setDrawsBackground(false);
        badge->setTextStyle(HVServerTableItemStyle(11, HVColor::serversListProtocolsTextColor()));
        badge->setStringValue(label);
        badge->setFrameSize(badge->intrinsicContentSize());
        m_statusAndProtocolsInfoView->addView(badge, kHVStackViewGravityLeading);
    }
}

void HVServerTableItemView::setupProgressIndicator()
{
    YSmartPtr<YNumber> state = m_serverItem->objectForKeyAs<YNumber>(YStr("connectionstate").get());
    const int32_t value = state ? state->intValue() : 0;
    HVProgressIndicator* spinner = m_imageView->progressIndicator();
    if (value >= 1 && value <= 3) {
        m_imageView->setDrawOverlay(true);
        spinner->startAnimation();
    } else {
        spinner->stopAnimation();
        m_imageView->setDrawOverlay(false);
    }
}

void HVServerTableItemView::setBackgroundStyle(int64_t style)
{
    HVView::setBackgroundStyle(style);
    // The badges keep their own colours on any row; the buttons follow the row.
    for (HVView* view : m_statusAndProtocolsInfoView->views()) view->setBackgroundStyle(kHVBackgroundStyleNormal);
    for (HVView* view : m_buttonsView->views()) view->setBackgroundStyle(style);
}

void HVServerTableItemView::controlTextDidEndEditing(HVTextField* field)
{
    if (m_delegate && field) m_delegate->itemViewNameEdited(this, field->stringValue());
}

void HVServerTableItemView::matchedAction()
{
    if (m_delegate) m_delegate->itemViewMatchedAction(this);
}
