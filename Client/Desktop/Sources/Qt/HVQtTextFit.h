#pragma once
// For layout tests on Qt: the texts a window shows that do not fit the control that shows them
// (a label narrower or lower than its one line of text, a check box, radio button or push button
// narrower than its text and mark). Only shown controls with text count; a label that wraps,
// shows rich text or elides on purpose is left out, and so is a field the user types into (its
// text scrolls).

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include "Tests/Support/ExternalCommand.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace halvane::test {

inline std::string describeClip(const QWidget* widget, const QString& text, int needed, int width, int neededHeight,
                                int height)
{
    return std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\": needs " +
           std::to_string(needed) + " x " + std::to_string(neededHeight) + ", has " + std::to_string(width) + " x " +
           std::to_string(height);
}

// One line per clipped text, empty when every shown text fits.
inline std::vector<std::string> clippedTexts(const QWidget* top)
{
    std::vector<std::string> clipped;
    for (const QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(top) || widget->width() <= 0) continue;
        if (const auto* line = dynamic_cast<const HVQtLineEdit*>(widget)) {
            const HVTextField* field = line->field();
            const HVTextStyle& style = field->textStyle();
            const QString text = line->text();
            if (text.isEmpty() || field->isEditable() || style.wraps || style.truncatesTail) continue;
            // The line's text runs two pixels in from each side of its contents.
            const QFontMetrics metrics(line->font());
            const QRect room = line->contentsRect().adjusted(2, 0, -2, 0);
            const int needed = metrics.horizontalAdvance(text), tall = metrics.ascent() + metrics.descent();
            if (needed > room.width() || tall > room.height() + 1)
                clipped.push_back(describeClip(line, text, needed, room.width(), tall, room.height()));
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const QString text = label->text();
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || text.contains('\n')) continue;
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            const int needed = metrics.horizontalAdvance(text), tall = metrics.height();
            if (needed > room.width() || tall > room.height() + 2)
                clipped.push_back(describeClip(label, text, needed, room.width(), tall, room.height()));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (button->text().isEmpty()) continue;
            if (!qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button) &&
                !qobject_cast<const QPushButton*>(button))
                continue;
            // A push button's text needs a little room at each end; a box or radio button also its mark.
            const QFontMetrics metrics(button->font());
            const int needed = qobject_cast<const QPushButton*>(button)
                                   ? metrics.horizontalAdvance(button->text()) + 6
                                   : button->minimumSizeHint().width();
            if (needed > button->width())
                clipped.push_back(describeClip(button, button->text(), needed, button->width(), metrics.height(),
                                               button->height()));
        }
    }
    return clipped;
}

// Whether this run's Qt was started at 144 dpi by runThisProgramAt144Dpi.
inline bool runsAt144Dpi() { return std::getenv("QT_FONT_DPI") != nullptr; }

// Runs this test program once more on the tests the filter names, with Qt's logical dpi at 144
// (Qt reads it once, when the application starts); what that run printed, ending with its
// "exit STATUS".
inline std::string runThisProgramAt144Dpi(const std::string& filter)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "no program path\n";
    return commandOutput("QT_FONT_DPI=144 timeout 300 '" + std::string(self, size_t(length)) +
                         "' --gtest_color=no '--gtest_filter=" + filter + "' 2>&1; echo \"exit $?\"");
}

} // namespace halvane::test
