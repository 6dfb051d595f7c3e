/*
 * Keeps a row of tool buttons in step with the segments the role hands over. setSegments() matches
 * the number of buttons to the segments, dresses each one and remembers the list. A click travels
 * the other way: the role is told first, possibly calling setSegments() again, and then the
 * button's check mark is set from the remembered list.
 */
#include "Client/Desktop/Sources/Qt/HVQtSegmentedControlPeer.h"

#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtSegmentIcons.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPalette>
#include <QSignalBlocker>

HVQtSegmentedControlPeer::HVQtSegmentedControlPeer(HVSegmentedControl* control)
    : HVQtWidgetPeer(new QWidget), control_(control)
{
    auto* layout = new QHBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QToolButton* HVQtSegmentedControlPeer::segmentButton(int64_t segment) const
{
    // The negative test comes first, since a negative index cast to size_t would turn into a huge
    // one.
    if (segment < 0 || size_t(segment) >= buttons_.size()) return nullptr;
    return buttons_[size_t(segment)].data();
}

void HVQtSegmentedControlPeer::setSegments(const std::vector<HVSegment>& segments)
{
    auto* layout = static_cast<QHBoxLayout*>(widget()->layout());
    // Buttons leave and join only at the end, so the index each click handler captured still
    // matches its button's place.
    while (buttons_.size() > segments.size()) {
        delete buttons_.back().data();
        buttons_.pop_back();
    }
    while (buttons_.size() < segments.size()) {
        auto* button = new QToolButton(widget());
        const int64_t segment = int64_t(buttons_.size());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(button, &QToolButton::clicked, [this, segment] { clicked(segment); });
        layout->addWidget(button);
        buttons_.emplace_back(button);
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        QToolButton* button = buttons_[i].data();
        // The guarded pointer is null if the button was destroyed elsewhere; its slot stays so
        // that later indexes do not shift.
        if (!button) continue;
        const HVSegment& segment = segments[i];
        // Taking on the role's states must not emit toggled signals as though the user had acted.
        QSignalBlocker quiet(button);
        QImage image = HVQtImage(segment.image.get());
        if (image.isNull()) {
            button->setIcon(QIcon());
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setText(segment.label ? qString(segment.label.get()) : QString());
        } else {
            button->setIcon(HVQtSegmentIcons::iconFor(image));
            button->setIconSize(QSize(int(segment.image->size().width), int(segment.image->size().height)));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        button->setToolTip(segment.toolTip ? qString(segment.toolTip.get()) : QString());
        button->setEnabled(segment.enabled);
        button->setChecked(segment.selected);
        button->setPalette(segmentPalette(segment.selected));
    }
    // clicked() reads this copy to restore the check mark, so it has to follow every change of the
    // states.
    shown_ = segments;
}

// A selected segment takes a tint of the selection colour, which shows on light and dark. Each
// colour group gets its own: the states may change while the control is disabled (a toolbar
// while its session reconnects), and the active look must not keep the disabled one's grey.
QPalette HVQtSegmentedControlPeer::segmentPalette(bool selected) const
{
    // The blend starts from the container's palette, not the button's, so repeated calls do not
    // deepen the tint.
    QPalette palette = widget()->palette();
    if (!selected) return palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor base = palette.color(group, QPalette::Button),
                     tint = palette.color(group, QPalette::Highlight);
        // Three parts button colour to two parts highlight: a channel of 240 with a tint of 40
        // gives (720 + 80) / 5 = 160.
        palette.setColor(group, QPalette::Button,
                         QColor((base.red() * 3 + tint.red() * 2) / 5,
                                (base.green() * 3 + tint.green() * 2) / 5,
                                (base.blue() * 3 + tint.blue() * 2) / 5));
    }
    return palette;
}

void HVQtSegmentedControlPeer::clicked(int64_t segment)
{
    // Holds the role for the whole call, in case its click action drops the last other reference.
    YSmartPtr<HVSegmentedControl> keep(control_);
    control_->userClickedSegment(segment);
    // The role shows its states again when they changed; when they did not, Qt's toggle is undone here.
    if (QToolButton* button = segmentButton(segment)) {
        QSignalBlocker quiet(button);
        button->setChecked(size_t(segment) < shown_.size() && shown_[size_t(segment)].selected);
    }
}
