/*
 * Drives the appearance by application palette changes alone, then checks the resulting state, a
 * colour that depends on it and what an observer was told.
 */
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(HVQtAppearance, PaletteLightnessDecidesWithoutAPortalAndChangesReachObservers)
{
    // No session bus: the portal cannot answer.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    halvane::test::ensureQtApplication();
    QPalette original = QApplication::palette();
    HVQtAppearance::start();
    // Recorded only after start(), so the first decision leaves no entry here.
    std::vector<bool> heard;
    int64_t token = HVAppearance::addObserver([&](bool dark) { heard.push_back(dark); });

    QPalette dark = original;
    // Grey 40 has a lightness of about 0.16 (40/255), and the 240 used below about 0.94.
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    QApplication::setPalette(dark);
    halvane::test::processQtPending();
    EXPECT_TRUE(HVAppearance::isDark());
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x3A3B3Eu);

    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QApplication::setPalette(light);
    halvane::test::processQtPending();
    EXPECT_FALSE(HVAppearance::isDark());
    EXPECT_EQ(HVColor::sidebarBackgroundColor().rgb(), 0x253C4Du);

    // The observer goes before the palette is restored, so the clean-up adds nothing to the two
    // expected entries.
    HVAppearance::removeObserver(token);
    QApplication::setPalette(original);
    HVAppearance::setDark(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}
