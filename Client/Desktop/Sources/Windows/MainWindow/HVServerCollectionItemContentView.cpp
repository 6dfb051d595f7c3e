#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemContentView.h"

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"

#include <algorithm>
#include <cmath>

const YClassName HVServerCollectionItemContentView::kClassName = "HVServerCollectionItemContentView";

namespace {
HVTextStyle HVServerCollectionStyle(double size, HVColorValue color)
{
    HVTextStyle style;
    style.fontSize = size;
    style.color = color;
    return style;
}

void HVServerCollectionLabel(HVTextField* field)
{
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
}
}

HVServerCollectionItemContentView::HVServerCollectionItemContentView()
{
    m_imageView = YMake<HVServerImageView>(YRect{}, true);
    m_imageView->setImageAlignment(HVImageAlignment::bottom);
    m_imageView->setBorderColor(HVColor::serversThumbBorderColor());
    m_nameTextField = YMake<HVServerCollectionViewNameTextField>();
    HVServerCollectionLabel(m_nameTextField);
    m_nameTextField->setTextStyle(HVServerCollectionStyle(13, HVColor::systemLabel()));
    m_addressTextField = YMake<HVServerListAddressView>();
    m_addressTextField->setTextStyle(HVServerCollectionStyle(9, HVColor::systemSecondaryLabel()));
    m_protocolsTextField = YMake<HVTextField>();
    HVServerCollectionLabel(m_protocolsTextField);
    m_protocolsTextField->setTextStyle(HVServerCollectionStyle(9, HVColor::systemSecondaryLabel()));
    m_onlineStatusImageView = YMake<HVPictureView>();
    m_onlineStatusImageView->setImage(HVServerListImages::imageNamed("SLOnlineLarge").get());
    m_matchedButton = YMake<HVServerListStarButton>();
    m_settingsButton = YMake<HVServerListStarButton>();
    m_settingsButton->setImageName("SLGearTemplate");

    m_topStackView = YMake<HVStackView>();
    m_topStackView->setSpacing(8);
    m_topStackView->addView(m_nameTextField, kHVStackViewGravityLeading);
    m_topStackView->addView(m_settingsButton, kHVStackViewGravityTrailing);
    m_topStackView->addView(m_matchedButton, kHVStackViewGravityTrailing);
    m_topStackView->setViewHidden(m_matchedButton, true);
    m_topStackView->setViewHidden(m_settingsButton, true);
    m_bottomStackView = YMake<HVStackView>();
    m_bottomStackView->setSpacing(8);
    m_bottomStackView->addView(m_addressTextField, kHVStackViewGravityLeading);
    // The stack places its trailing group from the edge inwards: the labels at the right end,
    // the dot before them.
    m_bottomStackView->addView(m_protocolsTextField, kHVStackViewGravityTrailing);
    m_bottomStackView->addView(m_onlineStatusImageView, kHVStackViewGravityTrailing);
    m_bottomStackView->setViewHidden(m_onlineStatusImageView, true);
    addSubview(m_imageView);
    addSubview(m_topStackView);
    addSubview(m_bottomStackView);
    setNeedsLayout();
}

void* HVServerCollectionItemContentView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerCollectionItemContentView::setSelected(bool selected)
{
    m_isSelected = selected;
    updateNameEditing();
    setNeedsDisplay();
}

void HVServerCollectionItemContentView::setIsStored(bool stored)
{
    m_isStored = stored;
    updateNameEditing();
}

void HVServerCollectionItemContentView::updateNameEditing()
{
    m_nameTextField->setEditable(m_isSelected && m_isStored);
}

void HVServerCollectionItemContentView::setIsOnline(bool online)
{
    m_bottomStackView->setViewHidden(m_onlineStatusImageView, !online);
    setNeedsLayout();
}

void HVServerCollectionItemContentView::setHasMatched(bool matched)
{
    m_topStackView->setViewHidden(m_matchedButton, !matched);
    setNeedsLayout();
}

void HVServerCollectionItemContentView::setHasSettings(bool settings)
{
    m_topStackView->setViewHidden(m_settingsButton, !settings);
    setNeedsLayout();
}

void HVServerCollectionItemContentView::layout()
{
    // From the bottom: 8, the bottom row of 10, 4, the top row of 18, 4, the thumbnail, 8; the
    // rows and the thumbnail 8 points in from either side.
    const YRect area = bounds();
    const double width = std::max(0.0, area.width - 16);
    m_bottomStackView->setFrame(YRect{8, 8, width, 10});
    m_topStackView->setFrame(YRect{8, 8 + 10 + 4, width, 18});
    const double imageY = 8 + 10 + 4 + 18 + 4;
    m_imageView->setFrame(YRect{8, imageY, width, std::max(0.0, area.height - imageY - 8)});
    layoutBottomRow();
}

void HVServerCollectionItemContentView::layoutBottomRow()
{
    // The dot is as wide as its picture, and the protocols start at the row's middle or right
    // of it: the address gives way first.
    if (HVImage* dot = m_onlineStatusImageView->image())
        m_onlineStatusImageView->setFrameSize(YSize{std::ceil(dot->size().width), dot->size().height});
    m_bottomStackView->layout();
    const YRect row = m_bottomStackView->bounds();
    YRect protocols = m_protocolsTextField->frame();
    const double middle = row.width / 2;
    if (protocols.x < middle) {
        const double right = protocols.x + protocols.width;
        m_protocolsTextField->setFrame(YRect{middle, protocols.y, std::max(0.0, right - middle), protocols.height});
        if (!m_onlineStatusImageView->isHidden()) {
            YRect dot = m_onlineStatusImageView->frame();
            m_onlineStatusImageView->setFrame(YRect{std::max(0.0, middle - 8 - dot.width), dot.y, dot.width, dot.height});
        }
    }
    const double leadingEnd = m_onlineStatusImageView->isHidden() ? m_protocolsTextField->frame().x
                                                                   : m_onlineStatusImageView->frame().x;
    YRect address = m_addressTextField->frame();
    m_addressTextField->setFrame(YRect{address.x, address.y, std::max(0.0, leadingEnd - 8 - address.x), address.height});
}

void HVServerCollectionItemContentView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVView::drawRect(graphics, dirtyRect);
    if (m_isSelected) graphics.fillRect(dirtyRect, HVColor::serversGridCellColorNormal());
}
