// The Qt back end: found by the class factory, frames on the real screen, alerts in QMessageBox
// answering AppKit's codes with the keys and clicks of a user.

#include "Client/Desktop/Sources/Qt/HVQtBackend.h"

#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtPasteboard.h"
#include "Client/Desktop/Sources/Qt/HVQtPasteboardManager.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

class QtBackend : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        HVUIBackend::setShared(nullptr);
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
};

// Once the modal box is up: presses the key in it, or clicks the button with that title.
void answerModalBox(std::function<void(QMessageBox*)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) answer(box);
    });
}

QAbstractButton* buttonTitled(QMessageBox* box, const char* title)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QLatin1String(title)) return button;
    return nullptr;
}

} // namespace

TEST_F(QtBackend, IsTheFactorysBackendAndPlacesWindowsOnTheScreen)
{
    HVUIBackend* backend = HVUIBackend::shared();
    ASSERT_TRUE(YCastPtr<HVQtBackend>(backend));
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 200, 300, 250});
    window->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    QWidget* widget = HVQtBackend::widgetOf(window.get());
    EXPECT_EQ(widget->geometry().top(), screen.height() - 200 - 250);
    EXPECT_EQ(widget->geometry().height(), 250);
    window->close();
}

// A window manager that answers a window's map late reports the size the window had before the
// program resized it: that report is not the user's resize and the program's size stays (asked
// for again), while a report of another size, or the same report once more (the manager's
// refusal), is taken as the window's size.
TEST_F(QtBackend, ALateReportOfTheSizeBeforeAResizeKeepsTheProgramsSize)
{
    // Each case: a shown window of 300 x 250 resized by the program to 500 x 300, then the window
    // system's reports of the sizes given (the bar's height added); the window's size after them.
    struct Case {
        std::vector<QSize> reports;
        YSize expected;
    };
    const QSize before(300, 250);
    for (const Case& c : {Case{{before}, {500, 300}}, Case{{before, before}, {300, 250}},
                          Case{{QSize(420, 280)}, {420, 280}}, Case{{QSize(500, 300), before}, {500, 300}}}) {
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 200, 300, 250});
        window->makeKeyAndOrderFront();
        halvane::test::processQtPending();
        QWidget* widget = HVQtBackend::widgetOf(window.get());
        const int bar = widget->height() - 250;
        window->setFrame(YRect{0, 200, 500, 300});
        for (QSize size : c.reports) {
            QResizeEvent event(size + QSize(0, bar), widget->size());
            QCoreApplication::sendEvent(widget, &event);
        }
        EXPECT_EQ(window->frame().width, c.expected.width) << c.reports.size() << " reports";
        EXPECT_EQ(window->frame().height, c.expected.height) << c.reports.size() << " reports";
        window->close();
    }
}

TEST_F(QtBackend, ModalAlertsAnswerTheirCodes)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(text("Remove the entry?"));
    alert->addButtonWithTitle(text("Remove"));
    alert->addButtonWithTitle(text("Cancel"));
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(alert->runModal(), kHVAlertSecondButtonReturn);
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(alert->runModal(), kHVAlertFirstButtonReturn);
    // A question that names its safe button has Return press it.
    YSmartPtr<HVAlert> question = YMake<HVAlert>();
    question->setMessageText(text("Connect to 127.0.0.1?"));
    question->addButtonWithTitle(text("Connect"));
    question->addButtonWithTitle(text("Cancel"));
    question->setDefaultButtonIndex(1);
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(question->runModal(), kHVAlertSecondButtonReturn);

    // The panel form: Escape takes the alternate, else a titled other button.
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(HVAlert::runAlertPanel(text("T"), text("M"), text("OK"), text("Cancel"), text("More")), kHVAlertAlternateReturn);
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(HVAlert::runAlertPanel(text("T"), text("M"), text("OK"), nullptr, text("More")), kHVAlertOtherReturn);
    answerModalBox([](QMessageBox* box) { QTest::mouseClick(buttonTitled(box, "More"), Qt::LeftButton); });
    EXPECT_EQ(HVAlert::runAlertPanel(text("T"), text("M"), text("OK"), text("Cancel"), text("More")), kHVAlertOtherReturn);
    answerModalBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(HVAlert::runAlertPanel(text("T"), text("M"), nullptr, nullptr, nullptr), kHVAlertDefaultReturn);
}

TEST_F(QtBackend, AlertsShowTheirStylesIconOrTheirOwn)
{
    struct Case {
        HVAlertStyle style;
        QMessageBox::Icon icon;
    } cases[] = {{HVAlertStyle::warning, QMessageBox::Warning},
                 {HVAlertStyle::informational, QMessageBox::Information},
                 {HVAlertStyle::critical, QMessageBox::Critical}};
    for (const Case& c : cases) {
        YSmartPtr<HVAlert> alert = YMake<HVAlert>();
        alert->setAlertStyle(c.style);
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        answerModalBox([&](QMessageBox* box) {
            shown = box->icon();
            box->reject();
        });
        alert->runModal();
        EXPECT_EQ(shown, c.icon);
    }

    // Its own icon: a 2 x 2 pixel red bitmap shown at 32 x 32 points instead of the style's.
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(bitmap->setSize(2, 2), kYResultOK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint8_t* pixel = bitmap->pixelsOfRow(y) + 4 * x;
            pixel[0] = 255, pixel[1] = 0, pixel[2] = 0, pixel[3] = 255;
        }
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setAlertStyle(HVAlertStyle::critical);
    alert->setIcon(HVImage::imageWithBitmap(bitmap.get(), YSize{32, 32}).get());
    QImage pixels;
    answerModalBox([&](QMessageBox* box) {
        pixels = box->iconPixmap().toImage();
        box->reject();
    });
    alert->runModal();
    ASSERT_EQ(pixels.size(), QSize(32, 32));
    EXPECT_EQ(pixels.pixelColor(16, 16), QColor(255, 0, 0));
}

// The long text behind Show Details and the check box, whose state the alert reads back after
// the box closed, modal or as a sheet; no check box unless asked for.
TEST_F(QtBackend, AlertsShowTheirDetailsAndReadTheirCheckBoxBack)
{
    for (bool check : {true, false}) {
        SCOPED_TRACE(check);
        YSmartPtr<HVAlert> alert = YMake<HVAlert>();
        alert->setMessageText(text("Send the report?"));
        alert->setDetailedText(text("Process: halvane\nthe whole report"));
        alert->addButtonWithTitle(text("Send"));
        alert->addButtonWithTitle(text("Don't Send"));
        alert->setShowsSuppressionButton(true);
        alert->setSuppressionButtonTitle(text("Remember my choice"));
        QString details, box;
        answerModalBox([&](QMessageBox* shown) {
            details = shown->detailedText();
            if (shown->checkBox()) {
                box = shown->checkBox()->text();
                if (check) QTest::mouseClick(shown->checkBox(), Qt::LeftButton, {}, QPoint(4, 4));
            }
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        EXPECT_EQ(alert->runModal(), kHVAlertSecondButtonReturn);
        EXPECT_EQ(details.toStdString(), "Process: halvane\nthe whole report");
        EXPECT_EQ(box.toStdString(), "Remember my choice");
        EXPECT_EQ(alert->suppressionButtonState(), check);
    }
    YSmartPtr<HVAlert> plain = YMake<HVAlert>();
    bool hasBox = true;
    answerModalBox([&](QMessageBox* shown) {
        hasBox = shown->checkBox() != nullptr;
        shown->reject();
    });
    plain->runModal();
    EXPECT_FALSE(hasBox);

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 500, 300});
    window->makeKeyAndOrderFront();
    YSmartPtr<HVAlert> sheet = YMake<HVAlert>();
    sheet->addButtonWithTitle(text("OK"));
    sheet->setShowsSuppressionButton(true);
    std::vector<int64_t> codes;
    sheet->beginSheetModalForWindow(window.get(), [&](int64_t code) { codes.push_back(code); });
    halvane::test::processQtPending();
    QList<QMessageBox*> boxes = HVQtBackend::widgetOf(window.get())->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    ASSERT_TRUE(boxes[0]->checkBox());
    boxes[0]->checkBox()->setChecked(true);
    QTest::keyClick(boxes[0], Qt::Key_Return);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int64_t>{kHVAlertFirstButtonReturn});
    EXPECT_TRUE(sheet->suppressionButtonState());
    window->close();
}

TEST_F(QtBackend, AlertSheetsAreModalForTheirWindowAndEndWithTheirCode)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 500, 300});
    window->makeKeyAndOrderFront();
    std::vector<int64_t> codes;
    HVAlert::beginAlertSheet(text("T"), text("M"), text("OK"), text("Cancel"), text("Other"), window.get(),
                             [&](int64_t code) { codes.push_back(code); });
    halvane::test::processQtPending();
    QList<QMessageBox*> boxes = HVQtBackend::widgetOf(window.get())->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->windowModality(), Qt::WindowModal);
    QTest::keyClick(boxes[0], Qt::Key_Escape);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int64_t>{kHVAlertAlternateReturn});
    window->close();
}

TEST_F(QtBackend, ThePasteboardManagerIsTheSystemClipboardsAndDragPasteboardsStayInMemory)
{
    YSmartPtr<HVPasteboardManager> manager = HVPasteboardManager::sharedManager();
    ASSERT_TRUE(YCastPtr<HVQtPasteboardManager>(manager.get()));
    YSmartPtr<HVPasteboard> general;
    ASSERT_EQ(manager->createPasteboard(text(HVPasteboardManager::kGeneralPboardName), &general), kYResultOK);
    EXPECT_TRUE(YCastPtr<HVQtPasteboard>(general.get()));
    YSmartPtr<HVPasteboard> drag;
    ASSERT_EQ(manager->createPasteboard(text(HVPasteboardManager::kDragPboardName), &drag), kYResultOK);
    EXPECT_FALSE(YCastPtr<HVQtPasteboard>(drag.get()));
    YSmartPtr<HVPasteboard> none;
    EXPECT_EQ(manager->createPasteboard(text(""), &none), HVPasteboard::kParameterError);

    // A flavour without a MIME type is read back as put while the program owns the clipboard.
    ASSERT_EQ(general->clear(), kYResultOK);
    YSmartPtr<YData> bytes = YData::dataWithBytes("abc", 3);
    ASSERT_EQ(general->putItemFlavor(1, text("com.microsoft.dib"), bytes.get(), 0), kYResultOK);
    ASSERT_EQ(general->putItemFlavor(1, text("public.utf8-plain-text"), bytes.get(), 0), kYResultOK);
    ASSERT_EQ(general->commit(), kYResultOK);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("abc"));
    YSmartPtr<YData> back;
    ASSERT_EQ(general->copyItemFlavorData(1, text("com.microsoft.dib"), &back), kYResultOK);
    EXPECT_EQ(back->length(), 3u);
    EXPECT_TRUE(general->synchronize() & HVPasteboard::kClientIsOwner);

    // Another writer takes it.
    QApplication::clipboard()->setText("other");
    halvane::test::processQtPending();
    EXPECT_EQ(general->synchronize(), HVPasteboard::kModified);
    ASSERT_EQ(general->copyItemFlavorData(1, text("public.utf8-plain-text"), &back), kYResultOK);
    EXPECT_EQ(std::string(static_cast<const char*>(back->bytes()), back->length()), "other");
    EXPECT_EQ(general->copyItemFlavorData(1, text("com.microsoft.dib"), &back), HVPasteboard::kBadFlavorError);
    EXPECT_EQ(general->commit(), HVPasteboard::kNotOwnerError);
}

TEST_F(QtBackend, KeyEquivalentsAreWrittenAsQtWritesMacShortcutsAndContextMenusPopUp)
{
    struct Case {
        const char* key;
        uint32_t mask;
        const char* expected;
    } cases[] = {{"n", kHVEventModifierCommand, "Ctrl+N"},
                 {"x", kHVEventModifierControl, "Meta+X"},
                 {"z", kHVEventModifierCommand | kHVEventModifierShift, "Ctrl+Shift+Z"},
                 {"f", kHVEventModifierCommand | kHVEventModifierOption, "Ctrl+Alt+F"},
                 {"", kHVEventModifierCommand, ""},
                 // AppKit's function-key characters and the control characters a menu names.
                 {"\xEF\x9C\x80", kHVEventModifierCommand, "Ctrl+Up"},
                 {"\xEF\x9C\x81", kHVEventModifierCommand, "Ctrl+Down"},
                 {"\xEF\x9C\x82", kHVEventModifierOption, "Alt+Left"},
                 {"\xEF\x9C\x83", 0, "Right"},
                 {"\b", 0, "Backspace"},
                 {"\x7f", kHVEventModifierCommand, "Ctrl+Backspace"},
                 {"\xEF\x9C\xA8", 0, "Del"},
                 {"\xEF\x9C\xA9", kHVEventModifierShift, "Shift+Home"},
                 {"\xEF\x9C\xAB", 0, "End"},
                 {"\xEF\x9C\xAC", 0, "PgUp"},
                 {"\xEF\x9C\xAD", 0, "PgDown"},
                 {"\xEF\x9C\x84", 0, "F1"},
                 {"\xEF\x9C\x8F", kHVEventModifierCommand, "Ctrl+F12"},
                 {"\r", kHVEventModifierCommand, "Ctrl+Return"},
                 {"\x1b", 0, "Esc"},
                 {"\t", kHVEventModifierControl, "Meta+Tab"}};
    for (const Case& c : cases) {
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(text("Item").get(), "a:", c.key);
        item->setKeyEquivalentModifierMask(c.mask);
        EXPECT_EQ(HVQtMenuRenderer::shortcutFor(item.get()).toString().toStdString(), c.expected) << c.key;
    }

    // The bar sits above the window's frame: the content keeps the frame's size and place.
    YSmartPtr<HVMenu> main = YMake<HVMenu>(text("Main").get());
    YSmartPtr<HVMenuItem> top = YMake<HVMenuItem>(text("Edit").get(), "", "");
    top->setSubmenu(YMake<HVMenu>(text("Edit").get()).get());
    main->addItem(top.get());
    HVApplication::shared()->setMainMenu(main.get());
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 100, 300, 200});
    window->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    QWidget* content = HVQtBackend::widgetOf(window->contentView());
    EXPECT_EQ(content->size(), QSize(300, 200));
    int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(content->mapToGlobal(QPoint(0, 0)).y(), screenHeight - 100 - 200);

    YSmartPtr<HVMenu> context = YMake<HVMenu>(text("Context").get());
    context->addItem(YMake<HVMenuItem>(text("Copy").get(), "copy:", "c").get());
    HVEvent click;
    click.type = kHVEventRightMouseDown;
    click.locationInWindow = YPoint{10, 190};
    HVMenu::popUpContextMenu(context.get(), click, window->contentView());
    halvane::test::processQtPending();
    QList<QMenu*> popups = HVQtBackend::widgetOf(window.get())->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_TRUE(popups[0]->isVisible());
    ASSERT_EQ(popups[0]->actions().size(), 1);
    // Nobody in the chain copies: the item is disabled.
    EXPECT_FALSE(popups[0]->actions()[0]->isEnabled());
    EXPECT_EQ(popups[0]->actions()[0]->shortcut().toString(), QString("Ctrl+C"));
    popups[0]->close();
    HVApplication::shared()->setMainMenu(nullptr);
    window->close();
}

namespace {

class NumberedRows : public HVTableViewDataSource, public HVTableViewDelegate {
public:
    int64_t numberOfRowsInTableView(HVTableView*) override { return 500; }
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn*, int64_t) override
    {
        YSmartPtr<HVView> view = table->makeViewWithIdentifier(text("cell"), nullptr);
        if (view) return view;
        view = YMake<HVView>(YRect{0, 0, 10, 10});
        view->setIdentifier(text("cell"));
        return view;
    }
};

} // namespace

TEST_F(QtBackend, ATablesWidgetHoldsOnlyTheCellsOfItsVisibleRows)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 300, 200});
    YSmartPtr<HVTableView> table = YMake<HVTableView>(YRect{0, 0, 300, 200});
    table->setRowHeight(20);
    NumberedRows rows;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window->contentView()->addSubview(table.get());
    window->makeKeyAndOrderFront();
    table->reloadData();
    QWidget* widget = HVQtBackend::widgetOf(table.get());
    auto shownCells = [widget] {
        std::vector<QRect> cells;
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) cells.push_back(child->geometry());
        return cells;
    };
    halvane::test::processQtPending();
    EXPECT_EQ(shownCells().size(), 10u);
    // 95 points down: rows 4 to 14, the first 15 points above the top edge.
    table->setScrollOffset(95);
    halvane::test::processQtPending();
    std::vector<QRect> cells = shownCells();
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), QRect(0, -15, 300, 20)), 1);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), QRect(0, 185, 300, 20)), 1);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
    window->close();
}

namespace {

// The texts of the items of the bar's menu with that title, "" for a bar without it.
std::vector<std::string> barMenuItems(HVUIWindow* window, const char* title)
{
    QMenuBar* bar = HVQtBackend::widgetOf(window)->findChild<QMenuBar*>();
    std::vector<std::string> texts;
    if (!bar || bar->isHidden()) return {"(no bar)"};
    for (QAction* top : bar->actions()) {
        if (top->text() != QLatin1String(title) || !top->menu()) continue;
        for (QAction* action : top->menu()->actions()) texts.push_back(action->text().toStdString());
    }
    return texts;
}

YSmartPtr<HVMenu> menuOf(const char* title, std::initializer_list<const char*> items)
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(text(title).get());
    for (const char* item : items) menu->addItem(YMake<HVMenuItem>(text(item).get(), "noAction:", ""));
    return menu;
}

// The program's main menu made of these menus, one top item each.
void setMainMenuOf(std::initializer_list<YSmartPtr<HVMenu>> submenus)
{
    YSmartPtr<HVMenu> main = YMake<HVMenu>(text("Main").get());
    for (YSmartPtr<HVMenu> submenu : submenus) {
        YSmartPtr<HVMenuItem> top = YMake<HVMenuItem>(submenu->title(), "", "");
        top->setSubmenu(submenu);
        main->addItem(top);
    }
    HVApplication::shared()->setMainMenu(main);
}

} // namespace

// One main menu for the program, but each window's bar shows its own View menu where it has
// one (two viewers side by side each show theirs, whichever is key), the main menu's where it
// has none, and a dialog's bar shows nothing.
TEST_F(QtBackend, EachWindowsBarShowsItsOwnMenusAndADialogsNone)
{
    setMainMenuOf({menuOf("File", {"Open"}), menuOf("View", {"Full Screen"})});
    YSmartPtr<HVUIWindow> first = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    YSmartPtr<HVUIWindow> second = YMake<HVUIWindow>(YRect{320, 0, 300, 200});
    YSmartPtr<HVUIWindow> plain = YMake<HVUIWindow>(YRect{0, 300, 300, 200});
    YSmartPtr<HVUIWindow> dialog = YMake<HVUIWindow>(YRect{320, 300, 300, 200});
    dialog->setShowsMainMenu(false);
    YSmartPtr<HVMenu> firstView = menuOf("View", {"Zoom Fit", "Full Screen"});
    first->setMenuBarSubmenu(1, firstView);
    second->setMenuBarSubmenu(1, menuOf("View", {"Zoom Actual"}));
    for (HVUIWindow* window : {first.get(), second.get(), plain.get(), dialog.get()}) window->makeKeyAndOrderFront();
    halvane::test::processQtPending();

    using Items = std::vector<std::string>;
    EXPECT_EQ(barMenuItems(first, "View"), (Items{"Zoom Fit", "Full Screen"}));
    EXPECT_EQ(barMenuItems(second, "View"), (Items{"Zoom Actual"}));
    EXPECT_EQ(barMenuItems(plain, "View"), (Items{"Full Screen"}));
    EXPECT_EQ(barMenuItems(first, "File"), (Items{"Open"}));
    EXPECT_EQ(barMenuItems(dialog, "File"), (Items{"(no bar)"}));

    // A change of a window's own menu shows in its bar alone; a new menu in its place too; none
    // gives the main menu's back.
    firstView->addItem(YMake<HVMenuItem>(text("Scale").get(), "noAction:", ""));
    halvane::test::processQtPending();
    EXPECT_EQ(barMenuItems(first, "View"), (Items{"Zoom Fit", "Full Screen", "Scale"}));
    EXPECT_EQ(barMenuItems(second, "View"), (Items{"Zoom Actual"}));
    second->setMenuBarSubmenu(1, menuOf("View", {"Zoom Fit"}));
    halvane::test::processQtPending();
    EXPECT_EQ(barMenuItems(second, "View"), (Items{"Zoom Fit"}));
    first->setMenuBarSubmenu(1, nullptr);
    halvane::test::processQtPending();
    EXPECT_EQ(barMenuItems(first, "View"), (Items{"Full Screen"}));

    for (HVUIWindow* window : {first.get(), second.get(), plain.get(), dialog.get()}) window->close();
    HVApplication::shared()->setMainMenu(nullptr);
}

// A pasteboard made before the toolkit's application (as the program prepares its services
// first) still hears another application's change once the application runs: in a process of
// its own, where no application exists yet.
TEST(QtPasteboardBeforeTheApplication, HearsTheClipboardOnceTheApplicationRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            YSmartPtr<HVQtPasteboard> early = YMake<HVQtPasteboard>();
            early->synchronize();
            halvane::test::ensureQtApplication();
            halvane::test::processQtPending();
            QApplication::clipboard()->setText("from another application");
            bool heard = halvane::test::processQtUntil([&] { return early->synchronize() & HVPasteboard::kModified; }, 20);
            std::exit(heard ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

namespace {

// The toolkit's line edit that draws a shown field.
QLineEdit* lineEditOf(HVTextField* field)
{
    QWidget* widget = HVQtBackend::widgetOf(field);
    if (!widget) return nullptr;
    auto* edit = qobject_cast<QLineEdit*>(widget);
    return edit ? edit : widget->findChild<QLineEdit*>();
}

// A control of its own that turns a press and release into its action, as the sidebar's items do.
class ClickableItem : public HVControl {
public:
    using HVControl::HVControl;
    void mouseDown(const HVEvent&) override { ++presses; }
    void mouseUp(const HVEvent&) override { sendAction(); }
    int presses = 0;
};

} // namespace

// A click on a control's label (a text field that is not edited) is the control's: it acts on
// one click, and a double click selects no text of the label.
TEST_F(QtBackend, AClickOnALabelInsideAControlIsTheControls)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    YSmartPtr<ClickableItem> item = YMake<ClickableItem>(YRect{10, 10, 200, 40});
    int actions = 0;
    item->setAction([&](HVControl*) { ++actions; });
    YSmartPtr<HVTextField> label = YMake<HVTextField>(YRect{5, 5, 150, 30});
    label->setStringValue(text("Quick Connect"));
    label->setEditable(false);
    label->setBezeled(false);
    item->addSubview(label);
    window->contentView()->addSubview(item);
    window->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    QLineEdit* labelWidget = lineEditOf(label);
    ASSERT_TRUE(labelWidget);
    QTest::mouseClick(labelWidget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    halvane::test::processQtPending();
    EXPECT_EQ(item->presses, 1);
    EXPECT_EQ(actions, 1);
    QTest::mouseDClick(labelWidget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    halvane::test::processQtPending();
    EXPECT_FALSE(labelWidget->hasSelectedText());
    // An editable field keeps its clicks.
    const int presses = item->presses;
    label->setEditable(true);
    QTest::mouseClick(labelWidget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    halvane::test::processQtPending();
    EXPECT_EQ(item->presses, presses);
    window->close();
}

// A point of the layouts is one of Qt's pixels: text of 30 points is about 30 pixels high at
// every dpi (Qt's own points would make it 40 at 96 dpi), in fields and in measurements alike.
TEST_F(QtBackend, FontSizesArePixelsAsTheLayoutsCountThem)
{
    HVUIBackend* backend = HVUIBackend::shared();
    YSize size = backend->textSize(text("Username:"), 30);
    EXPECT_GE(size.height, 30);
    EXPECT_LT(size.height, 38);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{10, 10, 200, 40});
    HVTextStyle style;
    style.fontSize = 13;
    field->setTextStyle(style);
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    QLineEdit* edit = lineEditOf(field);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->font().pixelSize(), 13);
    window->close();
}

namespace {

// Counts the actions that reach it.
class ActionRecorder : public HVResponder {
public:
    bool performAction(std::string_view selector, YObject*) override
    {
        performed.emplace_back(selector);
        return true;
    }
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        *enabled = refused.count(std::string(selector)) == 0;
        return true;
    }
    std::vector<std::string> performed;
    std::set<std::string> refused;
};

} // namespace

// A window's own menu answers its arrow and Delete key equivalents from the keyboard: Command
// (Ctrl) with the arrows, the bare Delete (Backspace) key; a disabled item leaves its key alone.
TEST_F(QtBackend, ArrowAndDeleteKeyEquivalentsOfAWindowsMenuAnswerTheKeys)
{
    YSmartPtr<HVMenu> actions = YMake<HVMenu>(text("Actions").get());
    YSmartPtr<ActionRecorder> recorder = YMake<ActionRecorder>();
    auto add = [&](const char* title, const char* selector, const char* key, uint32_t mask) {
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(text(title).get(), selector, key);
        item->setKeyEquivalentModifierMask(mask);
        item->setTarget(recorder.get());
        actions->addItem(item.get());
        return item;
    };
    add("Enclosing Folder", "upAction:", "\xEF\x9C\x80", kHVEventModifierCommand);
    add("Selected Folder", "downAction:", "\xEF\x9C\x81", kHVEventModifierCommand);
    YSmartPtr<HVMenuItem> remove = add("Delete", "deleteAction:", "\b", 0);
    setMainMenuOf({menuOf("File", {"Open"}), menuOf("Actions", {"Reload"})});
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    window->setMenuBarSubmenu(1, actions.get());
    window->makeKeyAndOrderFront();
    QWidget* content = HVQtBackend::widgetOf(window->contentView());
    ASSERT_TRUE(content);
    content->window()->activateWindow();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return content->window()->isActiveWindow(); }));

    QTest::keyClick(content, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(content, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(content, Qt::Key_Backspace);
    halvane::test::processQtPending();
    EXPECT_EQ(recorder->performed, (std::vector<std::string>{"upAction:", "downAction:", "deleteAction:"}));
    remove->setEnabled(false);
    halvane::test::processQtPending();
    QTest::keyClick(content, Qt::Key_Backspace);
    halvane::test::processQtPending();
    EXPECT_EQ(recorder->performed.size(), 3u);
    // A field being edited keeps its editing keys: Backspace deletes a character there.
    remove->setEnabled(true);
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{10, 10, 200, 24});
    field->setEditable(true);
    field->setStringValue(text("name"));
    window->contentView()->addSubview(field.get());
    halvane::test::processQtPending();
    QLineEdit* edit = lineEditOf(field.get());
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    halvane::test::processQtPending();
    EXPECT_EQ(edit->text().toStdString(), "nam");
    EXPECT_EQ(recorder->performed.size(), 3u);
    window->close();
    HVApplication::shared()->setMainMenu(nullptr);
}

namespace {

// A window's controller: the window's next responder, and the target of its Close item, which
// closes the window and lets it go (the last hold on both), as a controller does at its end.
class ClosingController : public HVResponder {
public:
    ClosingController() : window(YMake<HVUIWindow>(YRect{0, 0, 300, 200})) { window->setNextResponder(this); }
    bool performAction(std::string_view selector, YObject*) override
    {
        if (selector != "closeOwn:") return false;
        end();
        return true;
    }
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        *enabled = true;
        return selector == "closeOwn:";
    }
    void end()
    {
        YSmartPtr<ClosingController> keep(this);
        if (!window) return;
        window->close();
        window = nullptr;
        if (self) self = nullptr;
    }
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<ClosingController> self;
};

// The window's menu bar's first menu, opened as a click opens it.
QMenu* openFirstMenu(HVUIWindow* window)
{
    QWidget* shown = HVQtBackend::widgetOf(window->contentView())->window();
    QMenuBar* bar = shown->findChild<QMenuBar*>();
    if (!bar || bar->actions().isEmpty()) return nullptr;
    QAction* top = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    halvane::test::processQtUntil([&] { return top->menu() && top->menu()->isVisible(); }, 10);
    return top->menu() && top->menu()->isVisible() ? top->menu() : nullptr;
}

} // namespace

// A window and its controller that go while the window's menu is open, from its own menu, or from
// another window's menu: nothing reaches them afterwards, and the window left takes its keys.
TEST_F(QtBackend, AWindowClosedWhileItsMenuIsOpenOrFromAMenuIsNeverReachedAgain)
{
    YSmartPtr<ActionRecorder> recorder = YMake<ActionRecorder>();
    YSmartPtr<HVMenu> file = YMake<HVMenu>(text("File").get());
    YSmartPtr<HVMenuItem> closeOwn = YMake<HVMenuItem>(text("Close").get(), "closeOwn:", "w");
    file->addItem(closeOwn.get());
    YSmartPtr<HVMenuItem> typed = YMake<HVMenuItem>(text("Typed").get(), "typed:", "t");
    typed->setTarget(recorder.get());
    file->addItem(typed.get());
    // Sent to the last window opened below, once it is set.
    YSmartPtr<HVMenuItem> endOther = YMake<HVMenuItem>(text("End Other").get(), "closeOwn:", "");
    file->addItem(endOther.get());
    setMainMenuOf({file});
    YSmartPtr<HVUIWindow> left = YMake<HVUIWindow>(YRect{400, 0, 300, 200});
    left->makeKeyAndOrderFront();
    QWidget* leftShown = HVQtBackend::widgetOf(left->contentView());
    const auto typeInLeft = [&] {
        leftShown->window()->activateWindow();
        halvane::test::processQtUntil([&] { return leftShown->window()->isActiveWindow(); });
        QTest::keyClick(leftShown, Qt::Key_T, Qt::ControlModifier);
        halvane::test::processQtPending();
    };
    const auto opened = [&] {
        YSmartPtr<ClosingController> controller = YMake<ClosingController>();
        controller->self = controller;
        controller->window->makeKeyAndOrderFront();
        halvane::test::processQtPending();
        return HVResponder::Weak(controller.get());
    };

    // Its menu open when something else ends it (a session ending), then a key in the other.
    HVResponder::Weak gone = opened();
    auto* controller = static_cast<ClosingController*>(gone.get());
    ASSERT_TRUE(controller);
    QMenu* menu = openFirstMenu(controller->window.get());
    ASSERT_TRUE(menu);
    QPointer<QMenu> watched(menu);
    controller->end();
    EXPECT_EQ(gone.get(), nullptr);
    halvane::test::processQtPending();
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
    typeInLeft();
    EXPECT_EQ(recorder->performed, (std::vector<std::string>{"typed:"}));

    // Its own menu's Close, chosen with the menu open: the window and its controller go in the
    // item's action.
    gone = opened();
    controller = static_cast<ClosingController*>(gone.get());
    menu = openFirstMenu(controller->window.get());
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().first()->trigger();
    halvane::test::processQtPending();
    EXPECT_EQ(gone.get(), nullptr);
    typeInLeft();
    EXPECT_EQ(recorder->performed.size(), 2u);

    // From the other window's menu: an item there ends this one.
    gone = opened();
    endOther->setTarget(gone.get());
    leftShown->window()->activateWindow();
    halvane::test::processQtUntil([&] { return leftShown->window()->isActiveWindow(); });
    menu = openFirstMenu(left.get());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions().last()->trigger();
    menu->close();
    halvane::test::processQtPending();
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_EQ(endOther->target(), nullptr);
    typeInLeft();
    EXPECT_EQ(recorder->performed.size(), 3u);
    left->close();
    HVApplication::shared()->setMainMenu(nullptr);
}

// A key equivalent two items of one window's menus share (Edit Computer in the Edit menu, Edit in
// the Actions menu, both Ctrl+E) still acts: the first enabled one takes it, the other shows it.
// Qt would take a key two enabled actions share for neither.
TEST_F(QtBackend, AKeyEquivalentTwoItemsOfAWindowShareActsOnTheFirstEnabledOne)
{
    YSmartPtr<ActionRecorder> recorder = YMake<ActionRecorder>();
    auto item = [&](const char* title, const char* selector) {
        YSmartPtr<HVMenuItem> made = YMake<HVMenuItem>(text(title).get(), selector, "e");
        made->setTarget(recorder.get());
        YSmartPtr<HVMenu> menu = YMake<HVMenu>(text(title).get());
        menu->addItem(made.get());
        return menu;
    };
    setMainMenuOf({item("Edit", "editComputer:"), item("Actions", "editAction:")});
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    window->makeKeyAndOrderFront();
    QWidget* content = HVQtBackend::widgetOf(window->contentView());
    ASSERT_TRUE(content);
    content->window()->activateWindow();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return content->window()->isActiveWindow(); }));
    const auto press = [&] {
        QTest::keyClick(content, Qt::Key_E, Qt::ControlModifier);
        halvane::test::processQtPending();
    };
    press();
    EXPECT_EQ(recorder->performed, (std::vector<std::string>{"editComputer:"}));
    // The first disabled: the other takes the key.
    recorder->refused.insert("editComputer:");
    press();
    EXPECT_EQ(recorder->performed, (std::vector<std::string>{"editComputer:", "editAction:"}));
    recorder->refused = {"editComputer:", "editAction:"};
    press();
    EXPECT_EQ(recorder->performed.size(), 2u);
    recorder->refused.clear();
    press();
    EXPECT_EQ(recorder->performed.back(), "editComputer:");
    // Both show the key in their menus.
    QMenuBar* bar = content->window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    std::vector<std::string> shown;
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu())
            for (QAction* action : menu->actions())
                shown.push_back((action->text() + "|" + action->shortcut().toString()).toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Edit|Ctrl+E", "Actions\tCtrl+E|"}));
    window->close();
    HVApplication::shared()->setMainMenu(nullptr);
}
