// The preferences window on Qt offscreen, light and dark: the general, viewer and keyboard panes
// (the PC profile a fresh window shows, and Screen Sharing), the shortcut editor new and filled, the modifier editor of a
// Mac and a Windows profile and the advanced settings window, each written into the build's
// screenshot folder and checked where the pixels prove its state; and the same controls worked
// with QTest through the toolkit: a pane chosen on the toolbar, a pop-up choice, keys pressed in a
// key box.

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAdvancedSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtPopUpButtonPeer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/HVQtTextFit.h"
#include "Client/Desktop/Sources/Qt/Preferences/PreferencesScreenshotSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string prefsShotText(const YString* text) { return text ? text->UTF8String() : "<null>"; }

void prefsResetSettings()
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    for (const char* key : {"assistMode", "pauseViewerOnHide", "viewer.blackBackground", "isViewerAutofocusEnabled",
                            "kHVSettingsKeyDefaultConnectionMode", "adv.disableLockOnHover"})
        settings->removeObjectForKey(YStr(key).get());
    HVAppSettingsController::registerDefaults(settings);
    YSmartPtr<HVKeyMapper> mapper = HVKeyMapper::sharedMapper();
    for (const char* profile : {"macVESK", "macSS", "winVESK", "winRDP", "other"}) mapper->resetProfile(YStr(profile).get());
}

class PreferencesScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
        prefsResetSettings();
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        prefs->showWithKeyMapperProfile(nullptr);
    }
    void TearDown() override
    {
        if (prefs->keyMapEditor()) prefs->keyMapEditor()->cancelAction();
        if (prefs->modMapEditor()) prefs->modMapEditor()->cancelAction();
        prefs->cleanup();
        prefs->window()->close();
        prefs = nullptr;
        driver->settle();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    QImage shot(HVUIWindow* shown, const std::string& state)
    {
        return halvane::test::preferences::preferencesShot(shown, state, dark);
    }
    // The background far from any control follows the appearance.
    void expectBackground(const QImage& image) { halvane::test::preferences::expectPreferencesBackground(image, dark); }

    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<HVAppSettingsWindowControllerCocoa> prefs;
};

std::string prefsAppearance(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(PreferencesScreenshot, TheGeneralViewerAndKeyboardPanes)
{
    QImage general = shot(prefs->window(), "general");
    expectBackground(general);
    EXPECT_EQ(general.width(), int(prefs->sharedWidth()));
    // The toolbar's viewer item, clicked as the user would, brings the viewer pane.
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kViewer));
    ASSERT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::kViewer));
    QImage viewer = shot(prefs->window(), "viewer");
    expectBackground(viewer);
    EXPECT_GT(viewer.height(), general.height());
    EXPECT_EQ(viewer.width(), general.width());
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kKeyboard));
    QImage keyboard = shot(prefs->window(), "keyboard-winVESK");
    expectBackground(keyboard);
    auto* selector = qobject_cast<QComboBox*>(HVQtBackend::widgetOf(prefs->keyboardPane().m_keyboardProfileSelector.get()));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->count(), 5);
    EXPECT_EQ(selector->currentText().toStdString(), "Windows (VESK)");
    EXPECT_EQ(prefsShotText(prefs->keyboardProfile()), "winVESK");
    // Screen Sharing chosen in the profile pop-up through Qt.
    selector->setCurrentIndex(1);
    emit selector->activated(1);
    driver->settle();
    EXPECT_EQ(prefsShotText(prefs->keyboardProfile()), "macSS");
    auto* smart = qobject_cast<QAbstractButton*>(HVQtBackend::widgetOf(prefs->keyboardPane().m_keyboardModeSmart.get()));
    ASSERT_NE(smart, nullptr);
    EXPECT_FALSE(smart->isEnabled());
    QImage screenSharing = shot(prefs->window(), "keyboard-macSS");
    expectBackground(screenSharing);
    EXPECT_NE(screenSharing, keyboard);
}

TEST_P(PreferencesScreenshot, TheShortcutEditorNewAndFilledByKeysPressedInItsBoxes)
{
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kKeyboard));
    prefs->editKeyMappingAtIndex(-1);
    HVKeyMapEditor* editor = prefs->keyMapEditor();
    ASSERT_NE(editor, nullptr);
    QImage fresh = shot(editor->window(), "shortcut-editor-new");
    expectBackground(fresh);
    driver->clickSegment(editor->fromModifiersSelector(), 2);
    driver->clickSegment(editor->fromModifiersSelector(), 3);
    driver->clickSegment(editor->toModifiersSelector(), 3);
    // Tab, Return and Escape typed into the boxes through Qt are keys, not focus moves or buttons.
    driver->pressKey(editor->fromKeySelector(), 48);
    driver->pressKey(editor->toKeySelector(), 53);
    EXPECT_EQ(prefsShotText(editor->toKeySelector()->stringValue()), "Escape");
    driver->pressKey(editor->toKeySelector(), 36);
    EXPECT_EQ(prefsShotText(editor->toKeySelector()->stringValue()), "Enter");
    EXPECT_EQ(prefs->keyMapEditor(), editor);
    driver->pressKey(editor->toKeySelector(), 48);
    EXPECT_EQ(prefsShotText(editor->fromLabel()->stringValue()), "From: Alt Super Tab");
    // The fresh window's profile is a Windows one: the remote's fourth modifier is its Windows key.
    EXPECT_EQ(prefsShotText(editor->toLabel()->stringValue()), "To: Win Tab");
    QImage filled = shot(editor->window(), "shortcut-editor-filled");
    expectBackground(filled);
    EXPECT_NE(filled, fresh);
    int64_t before = prefs->keyboardPane().m_keyMapTableView->numberOfRows();
    driver->click(editor->okButton());
    EXPECT_EQ(prefs->keyMapEditor(), nullptr);
    EXPECT_EQ(prefs->keyboardPane().m_keyMapTableView->numberOfRows(), before + 1);
}

TEST_P(PreferencesScreenshot, TheModifierEditorOfAMacAndOfAWindowsProfile)
{
    driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::kKeyboard));
    for (int64_t profile : {int64_t(0), int64_t(3)}) {
        prefs->keyboardPane().m_keyboardProfileSelector->performSelectItem(profile);
        driver->click(prefs->keyboardPane().m_modMappingButton.get());
        HVModMapEditor* editor = prefs->modMapEditor();
        ASSERT_NE(editor, nullptr);
        auto* first = qobject_cast<QComboBox*>(HVQtBackend::widgetOf(editor->selector(0)));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->currentText().toStdString(), profile == 0 ? "\u2318 Cmd" : "Win");
        QImage image = shot(editor->window(), profile == 0 ? "modifier-editor-mac" : "modifier-editor-windows");
        expectBackground(image);
        driver->click(editor->cancelButton());
        EXPECT_EQ(prefs->modMapEditor(), nullptr);
    }
}

TEST_P(PreferencesScreenshot, TheAdvancedSettingsWindow)
{
    YSmartPtr<HVAdvancedSettingsWindowControllerCocoa> advanced = YMake<HVAdvancedSettingsWindowControllerCocoa>();
    advanced->showCentred();
    advanced->updateControls();
    QImage image = shot(advanced->window(), "advanced");
    expectBackground(image);
    driver->click(advanced->disableLockOnHoverSwitch());
    EXPECT_TRUE(advanced->disableLockOnHoverSwitch()->state());
    driver->click(advanced->cancelButton());
    EXPECT_FALSE(YAppSettings::sharedSettings()->hasKey(YStr("adv.disableLockOnHover").get()));
}

// Every pane's texts fit their controls, the toolbar's titles among them, at 96 dpi and in a
// second run of this program at 144 dpi.
TEST_P(PreferencesScreenshot, EveryPanesTextsFit)
{
    for (int pane = 0; pane < HVAppSettingsWindowControllerCocoa::kPaneCount; ++pane) {
        driver->click(prefs->toolbarItemButton(HVAppSettingsWindowControllerCocoa::Pane(pane)));
        ASSERT_EQ(prefs->currentPane(), prefs->pane(HVAppSettingsWindowControllerCocoa::Pane(pane)));
        halvane::test::processQtPending();
        std::string clipped;
        for (const std::string& line : halvane::test::clippedTexts(HVQtBackend::widgetOf(prefs->window())))
            clipped += line + "\n";
        EXPECT_EQ(clipped, "") << "pane " << pane;
    }
    if (dark || halvane::test::runsAt144Dpi()) return;
    const std::string output = halvane::test::runThisProgramAt144Dpi("Appearances/PreferencesScreenshot.EveryPanesTextsFit/light");
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
}

// Escape closes the window, from a pane's controls and from a field being edited, as Ctrl+W does.
TEST_P(PreferencesScreenshot, EscapeClosesTheWindowAsCtrlWDoes)
{
    QWidget* widget = HVQtBackend::widgetOf(prefs->window());
    ASSERT_NE(widget, nullptr);
    struct Case {
        const char* name;
        HVAppSettingsWindowControllerCocoa::Pane pane;
    } cases[] = {
        {"escape-general", HVAppSettingsWindowControllerCocoa::kGeneral},
        {"escape-network", HVAppSettingsWindowControllerCocoa::kNetwork},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        prefs->showWithKeyMapperProfile(nullptr);
        driver->click(prefs->toolbarItemButton(item.pane));
        ASSERT_FALSE(shot(prefs->window(), std::string("before-") + item.name).isNull());
        ASSERT_TRUE(prefs->window()->isVisible());
        // The key goes where the keyboard is: the pane's focused control or field, else the window.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == widget ? focused : widget, Qt::Key_Escape);
        EXPECT_TRUE(halvane::test::processQtUntil([&] { return !widget->isVisible(); })) << "the window stayed open";
        EXPECT_FALSE(prefs->window()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, PreferencesScreenshot, testing::Values(false, true), prefsAppearance);
