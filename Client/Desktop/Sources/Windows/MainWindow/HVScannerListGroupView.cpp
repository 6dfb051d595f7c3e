#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListGroupView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVScannerListGroupView::kClassName = "HVScannerListGroupView";

HVScannerListGroupView::HVScannerListGroupView(YRect frame) : HVView(frame)
{
    m_groupTextField = YMake<HVTextField>();
    HVTextStyle style;
    style.fontSize = 10;
    style.truncatesTail = true;
    style.color = HVColor::sidebarFixedSubtitleColor();
    m_groupTextField->setTextStyle(style);
    m_groupTextField->setEditable(false);
    m_groupTextField->setBezeled(false);
    m_groupTextField->setDrawsBackground(false);
    m_hideAndShowButton = YMake<HVButton>();
    m_hideAndShowButton->setTitle(YLocalizedString("Hide", "[Mac] Scanner List - button").get());
    m_hideAndShowButton->setAction([this](HVControl*) { hideAndShowAction(); });
    addSubview(m_groupTextField);
    addSubview(m_hideAndShowButton);
    doMouseExited();
}

void* HVScannerListGroupView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVScannerListGroupView::hideAndShowAction()
{
    if (!m_delegate) return;
    if (m_delegate->groupViewIsExpanded(this))
        m_delegate->groupViewCollapseAction(this);
    else
        m_delegate->groupViewExpandAction(this);
}

void HVScannerListGroupView::doMouseExited()
{
    m_hideAndShowButton->setHidden(true);
    m_hideAndShowButton->setTitle(YStr("").get());
}

void HVScannerListGroupView::layout()
{
    const YRect b = bounds();
    HVUIBackend* backend = HVUIBackend::shared();
    const double height = backend ? std::max(1.0, backend->textSize(YStr("XG").get(), 10).height) : 13;
    const double buttonWidth =
        m_hideAndShowButton->isHidden() ? 0 : m_hideAndShowButton->intrinsicContentSize().width;
    const double y = (b.height - height) / 2;
    m_hideAndShowButton->setFrame(YRect{b.width - buttonWidth, y, buttonWidth, height});
    m_groupTextField->setFrame(YRect{8, y, std::max(0.0, b.width - buttonWidth - 8 - 8), height});
}
