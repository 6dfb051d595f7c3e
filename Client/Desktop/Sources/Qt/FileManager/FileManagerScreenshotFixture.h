#pragma once
// What the file manager's screenshot tests share: the Qt roles installed with the light or the
// dark palette (the test's parameter) and put back to light afterwards.

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halvane::test {

class FileManagerScreenshotFixture : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
    }
    // After the test's own clean-up.
    void TearDown() override
    {
        driver->settle();
        QApplication::setPalette(screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    std::string appearance() const { return dark ? "dark" : "light"; }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
};

} // namespace halvane::test
