// The settings sheet's frame and its layout, as the panel's relations decide it: the sections column 171
// points wide beside a 0.5-point separator, the controls view 12 points from the right edge and
// 44.5 points above the bottom (a 0.5-point separator, then Save and Cancel 12 points from the
// bottom and right), at least 360 points high. Within the controls view every control stands 12
// points from the edges, one under the other (12 points apart, 8 between check boxes), in one
// column that starts at 35 percent of the view's width unless a label needs more room; labels
// end 8 points left of their control. The sheet is as small as these allow.

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheetFrame.h"

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSeparatorView.h"
#include "RizuDuvadudova/YLocalizedString.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHVSheetLeftWidth = 171;
constexpr double kHVSheetSeparator = 0.5;
constexpr double kHVSheetMargin = 12;
constexpr double kHVSheetBottom = 44;
constexpr double kHVSheetMinHeight = 360;
constexpr double kHVSheetMinControlWidth = 200;
constexpr double kHVSheetColumnShare = 0.35;
constexpr double kHVSheetHintSectionWidth = 424;

// Labels stand on the text line of fields and buttons, at the top of anything else.
bool HVSheetCentresLabel(const HVView* control)
{
    return YCastPtr<HVTextFieldWithErrorSign>(control) || YCastPtr<HVTextField>(control) ||
           YCastPtr<HVButton>(control);
}

YSmartPtr<HVButton> HVSheetPushButton(const YString* title)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{});
    button->setButtonType(HVButtonType::momentaryPushIn);
    button->setTitle(title);
    return button;
}

} // namespace

void HVServerSettingsSheetFrame::build(HVView* content, HVOutlineViewDataSource* dataSource,
                                       HVOutlineViewDelegate* delegate, std::function<void()> save,
                                       std::function<void()> cancel)
{
    m_leftView = YMake<HVServerSettingsSectionsView>(YRect{0, 0, 171, 360});
    m_leftView->setOutlineDataSource(dataSource);
    m_leftView->setOutlineDelegate(delegate);
    m_leftView->setAllowsMultipleSelection(false);
    m_leftView->setAllowsEmptySelection(true);
    m_leftView->setIndentationPerLevel(0);
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YString::string().get());
    column->setWidth(169);
    m_leftView->addTableColumn(column.get());
    m_vertSeparator = YMake<HVServerSettingsSeparatorView>(YRect{});
    m_controlsView = YMake<HVView>(YRect{});
    m_horizSeparator = YMake<HVServerSettingsSeparatorView>(YRect{});
    m_saveButton = HVSheetPushButton(YLocalizedString("Save", "[Mac] Server Settings - button").get());
    m_saveButton->setAction([save](HVControl*) { save(); });
    m_cancelButton = HVSheetPushButton(YLocalizedString("Cancel", "").get());
    m_cancelButton->setAction([cancel](HVControl*) { cancel(); });
    for (HVView* view :
         std::initializer_list<HVView*>{m_leftView.get(), m_vertSeparator.get(), m_controlsView.get(),
                                        m_horizSeparator.get(), m_saveButton.get(), m_cancelButton.get()})
        content->addSubview(view);
}

void HVServerSettingsSheetFrame::detach()
{
    if (!m_leftView) return;
    m_leftView->setOutlineDataSource(nullptr);
    m_leftView->setOutlineDelegate(nullptr);
}

YSize HVServerSettingsSheetFrame::layout(
    const std::vector<HVServerSettingsSheetControls::Placement>& placements, YSize atLeast)
{
    double labels = 0, widest = kHVSheetMinControlWidth, needed = kHVSheetMargin;
    bool hintBlock = false;
    for (const HVServerSettingsSheetControls::Placement& placement : placements) {
        if (placement.isHintBlock) {
            hintBlock = true;
        } else {
            widest = std::max(widest, placement.control->frame().width);
            if (placement.label)
                labels = std::max(labels, std::ceil(placement.label->intrinsicContentSize().width) +
                                              kHVSheetMargin + 8);
        }
        needed += placement.control->frame().height + (&placement == &placements.front() ? 0 : placement.gap);
    }
    needed += kHVSheetMargin;
    // A hint block fixes the section's width; the column's wish (the weakest relation) then gives
    // way to the controls' right margin. Without one the view is as narrow as the wish allows.
    const double fitted = labels + widest + kHVSheetMargin;
    const double width = std::max(
        {hintBlock ? std::max(kHVSheetHintSectionWidth, fitted)
                   : std::max(fitted, std::ceil((widest + kHVSheetMargin) / (1 - kHVSheetColumnShare))),
         atLeast.width - kHVSheetLeftWidth - kHVSheetSeparator - kHVSheetMargin});
    const double column =
        std::min(std::max(kHVSheetColumnShare * width, labels), width - kHVSheetMargin - widest);
    const double height = std::max({kHVSheetMinHeight - kHVSheetBottom - kHVSheetSeparator, needed,
                                    atLeast.height - kHVSheetSeparator - kHVSheetBottom});
    double top = kHVSheetMargin;
    for (const HVServerSettingsSheetControls::Placement& placement : placements) {
        if (&placement != &placements.front()) top += placement.gap;
        HVView* control = placement.control.get();
        YSize size = control->frame().size();
        if (!placement.isHintBlock) size.width = std::max(size.width, kHVSheetMinControlWidth);
        const double x = placement.isHintBlock ? kHVSheetMargin : column;
        control->setFrame(YRect{x, height - top - size.height, size.width, size.height});
        if (placement.label) {
            YSize label = placement.label->intrinsicContentSize();
            label.width = std::ceil(label.width);
            const double labelTop =
                HVSheetCentresLabel(control) ? top + (size.height - label.height) / 2 : top;
            placement.label->setFrame(
                YRect{x - 8 - label.width, height - labelTop - label.height, label.width, label.height});
        }
        top += size.height;
    }
    const double sheetWidth = kHVSheetLeftWidth + kHVSheetSeparator + width + kHVSheetMargin;
    const double sheetHeight = height + kHVSheetSeparator + kHVSheetBottom;
    m_leftView->setFrame(YRect{0, 0, kHVSheetLeftWidth, sheetHeight});
    m_vertSeparator->setFrame(YRect{kHVSheetLeftWidth, 0, kHVSheetSeparator, sheetHeight});
    const double controlsX = kHVSheetLeftWidth + kHVSheetSeparator;
    m_controlsView->setFrame(YRect{controlsX, kHVSheetBottom + kHVSheetSeparator, width, height});
    m_horizSeparator->setFrame(YRect{controlsX, kHVSheetBottom, sheetWidth - controlsX, kHVSheetSeparator});
    const YSize save = m_saveButton->intrinsicContentSize(), cancel = m_cancelButton->intrinsicContentSize();
    const double buttonWidth = std::max(save.width, cancel.width);
    const double cancelX = sheetWidth - kHVSheetMargin - buttonWidth;
    m_cancelButton->setFrame(YRect{cancelX, kHVSheetMargin, buttonWidth, cancel.height});
    m_saveButton->setFrame(YRect{cancelX - 8 - buttonWidth, kHVSheetMargin, buttonWidth, save.height});
    return YSize{sheetWidth, sheetHeight};
}
