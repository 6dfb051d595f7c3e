#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVServerListAddressView::kClassName = "HVServerListAddressView";

namespace {
constexpr double kHVServerListCloudWidth = 12;
constexpr double kHVServerListCloudHeight = 8;
}

HVServerListAddressView::HVServerListAddressView()
{
    m_style.fontSize = 9;
    m_style.color = HVColor::serversListSubtitleTextColor();
}

void* HVServerListAddressView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerListAddressView::setAddress(const YString* address, bool isCloud)
{
    m_address = address ? YSmartPtr<YString>(const_cast<YString*>(address)) : YString::string();
    m_isCloud = isCloud;
    setNeedsDisplay();
}

void HVServerListAddressView::setTextStyle(const HVTextStyle& style)
{
    m_style = style;
    setNeedsDisplay();
}

YSmartPtr<HVImage> HVServerListAddressView::cloudIcon()
{
    return HVServerListImages::imageNamed("SLCloudTemplate", HVColor::systemSystemBlue());
}

double HVServerListAddressView::textStart() const
{
    if (!m_isCloud) return 0;
    return kHVServerListCloudWidth + HVUIBackend::shared()->textSize(YStr("  ").get(), m_style.fontSize).width;
}

YRect HVServerListAddressView::cloudIconRect() const
{
    if (!m_isCloud) return YRect{};
    return YRect{0, (bounds().height - kHVServerListCloudHeight) / 2, kHVServerListCloudWidth, kHVServerListCloudHeight};
}

YRect HVServerListAddressView::textRect() const
{
    const double start = textStart();
    return YRect{start, 0, std::max(0.0, bounds().width - start), bounds().height};
}

YSize HVServerListAddressView::intrinsicContentSize() const
{
    const YSize text = HVUIBackend::shared()->textSize(m_address.get(), m_style.fontSize);
    return YSize{textStart() + text.width, std::max(text.height, m_isCloud ? kHVServerListCloudHeight : 0.0)};
}

void HVServerListAddressView::drawRect(HVGraphics& graphics, YRect)
{
    if (m_isCloud)
        if (YSmartPtr<HVImage> icon = cloudIcon()) graphics.drawImage(icon.get(), cloudIconRect());
    graphics.drawText(m_address.get(), textRect(), m_style);
}
