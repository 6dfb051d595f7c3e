#pragma once
// What the preferences screenshot tests share: a window's picture once Qt shows it, written into
// the build's screenshot folder as "preferences-<state>-<light|dark>", and the check that the
// background far from any control follows the appearance.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace halvane::test::preferences {

inline QImage preferencesShot(HVUIWindow* shown, const std::string& state, bool dark)
{
    QWidget* widget = HVQtBackend::widgetOf(shown);
    halvane::test::processQtUntil([&] { return widget && widget->isVisible(); });
    halvane::test::processQtPending();
    return halvane::test::writeScreenshot(widget, "preferences-" + state + (dark ? "-dark" : "-light"));
}

inline void expectPreferencesBackground(const QImage& image, bool dark)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(3, image.height() - 3)).lightnessF() < 0.5, dark);
}

} // namespace halvane::test::preferences
