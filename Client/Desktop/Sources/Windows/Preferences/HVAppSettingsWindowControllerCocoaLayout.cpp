/*
 * Lines up the labels and controls of the preferences panes in two shared columns and gives the
 * panes one width. Column A is centred in that width, column B stands right of the host list.
 * arrangeColumns measures, sizes and places everything and keeps column A's numbers, so
 * placeColumnAControl gives a useful position only after it.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaLayout.h"

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include <algorithm>
#include <cmath>

namespace {

// The strip that holds the host list of the SSH tunnels and RD gateways panes.
constexpr double kHVPrefsHostListWidth = 220;

} // namespace

// Also resizes each view to fit, so the frames read later are the fitted ones. An empty column
// gives 0.
double HVAppSettingsWindowControllerCocoaLayout::maxWidthOfControls(const std::vector<HVView*>& views)
{
    double widest = 0;
    for (HVView* view : views) {
        HVPrefsPaneRows::sizeToFit(view);
        widest = std::max(widest, view->frame().width);
    }
    return widest;
}

// Only a view exactly two levels below the narrow box gets the small margin.
double HVAppSettingsWindowControllerCocoaLayout::marginOf(HVView* view) const
{
    HVView* super = view->superview();
    return super && super->superview() == m_narrowBox ? 2 : 20;
}

void HVAppSettingsWindowControllerCocoaLayout::fixLabelOrigin(HVView* label, double labelsWidth, double offset)
{
    YRect frame = label->frame();
    label->setFrameOrigin(YPoint{offset + marginOf(label) + labelsWidth - frame.width, frame.y});
}

void HVAppSettingsWindowControllerCocoaLayout::fixControlOrigin(HVView* control, double labelsWidth, double offset)
{
    control->setFrameOrigin(YPoint{offset + marginOf(control) + labelsWidth + 4, control->frame().y});
}

// Pop-up buttons and buttons get a few extra points, and a pop-up also moves 2 to the left, so
// calling this twice shifts it twice.
void HVAppSettingsWindowControllerCocoaLayout::equalizeViews(const std::vector<HVView*>& views, double width)
{
    for (HVView* view : views) {
        YRect frame = view->frame();
        if (YCastPtr<HVPopUpButton>(view))
            view->setFrame(YRect{frame.x - 2, frame.y, width + 5, frame.height});
        else if (YCastPtr<HVButton>(view))
            view->setFrameSize(YSize{width + 6, frame.height});
        else
            view->setFrameSize(YSize{width, frame.height});
    }
}

void HVAppSettingsWindowControllerCocoaLayout::arrangeColumns(const std::vector<HVView*>& panes, HVView* narrowBox)
{
    m_narrowBox = narrowBox;
    double la = maxWidthOfControls(m_aLabels), ca = maxWidthOfControls(m_aControls);
    double lb = maxWidthOfControls(m_bLabels), cb = maxWidthOfControls(m_bControls);
    double wa = ca + (la + 20 + 4) + 20;
    double wb = cb + (lb + kHVPrefsHostListWidth + 20 + 4) + 20;
    // With la 100, ca 300, lb 80 and cb 200, wa is 444 and wb 544. The width is 544 and column A
    // moves in by 50.
    double w = std::max(wa, wb);
    m_sharedWidth = w;
    equalizeViews(panes, w);
    double offsetA = (w - wa) / 2;
    m_labelsWidthA = la;
    m_offsetA = offsetA;
    for (HVView* label : m_aLabels) fixLabelOrigin(label, la, offsetA);
    for (HVView* control : m_aControls) fixControlOrigin(control, la, offsetA);
    // Column B beside the host list.
    for (HVView* label : m_bLabels)
        label->setFrameOrigin(YPoint{kHVPrefsHostListWidth + 20 + lb - label->frame().width, label->frame().y});
    for (HVView* control : m_bControls) control->setFrameOrigin(YPoint{kHVPrefsHostListWidth + 20 + lb + 4, control->frame().y});
    // Comes after the placing, which would otherwise undo the pop-ups' shift to the left.
    equalizeViews(m_bControls, cb);
}

void HVAppSettingsWindowControllerCocoaLayout::placeColumnAControl(HVView* control, double extra)
{
    fixControlOrigin(control, m_labelsWidthA, m_offsetA + extra);
}
