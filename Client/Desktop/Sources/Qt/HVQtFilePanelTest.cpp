// The open and save panels on Qt's file dialog: the factory's panels are Qt's, what a panel is
// told reaches the dialog, a started panel is a sheet on the main window or a free panel, and
// the user's answer comes back as the chosen paths.

#include "Client/Desktop/Sources/Qt/HVQtFilePanel.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YOpenSavePanelTestSupport.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

// In str(...).get() the temporary owner lives until the end of the full expression, so the raw
// pointer may be used within that statement but not stored for later.
YSmartPtr<YString> str(const std::string& utf8) { return YString::stringWithUTF8String(utf8.c_str()); }

// The dialog of the panel made last: the one file dialog the test has not met before.
QFileDialog* dialogOf(YOpenSavePanel*)
{
    // The panel passed in is not consulted: the dialog is found by elimination, as insert()
    // reports true just for a pointer not seen before. The set outlives the single test, so call
    // this once for each panel, right after making it. A second call for the same panel finds
    // nothing new and returns null, and a panel skipped here could be mistaken for the next one.
    static std::set<QFileDialog*> met;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && met.insert(dialog).second) return dialog;
    return nullptr;
}

using Listener = appservices::test::PanelCompletionListener;

// Gives each test a fresh folder with two files and a subfolder, and clears the shared UI backend
// before and after, so that no test works with one set by another.
class QtFilePanel : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        HVUIBackend::setShared(nullptr);
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("halvane-panels-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "sub");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a dialog looks at it.
        std::ofstream(folder / "a.txt") << "a";
        std::ofstream(folder / "b.txt") << "b";
    }
    void TearDown() override
    {
        // Qt's outstanding work runs first, while the folder still exists.
        halvane::test::processQtPending();
        std::filesystem::remove_all(folder);
        HVUIBackend::setShared(nullptr);
    }
    std::filesystem::path folder;
};

} // namespace

// Makes the panel through YSavePanel and then looks at the QFileDialog behind it, so the class
// factory and the forwarding of each setting are tested together.
TEST_F(QtFilePanel, WhatAPanelIsToldReachesTheDialog)
{
    YSmartPtr<YSavePanel> save = YSavePanel::savePanel();
    ASSERT_TRUE(save);
    QFileDialog* dialog = dialogOf(save.get());
    ASSERT_TRUE(dialog);
    save->setTitle(str("Save Screenshot"));
    save->setMessage(str("Choose where the screenshot goes."));
    // The folder has to exist by now: the Qt panel ignores a path that is not a directory and
    // stays in its start folder.
    save->setInitialDirectory(str(folder.string()));
    save->setInitialFilename(str("shot"));
    save->setAllowedFileTypes(YArray::arrayWithObjects({str("png").get(), str("jpg").get()}).get());
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    options->setObjectForKey(str("Save").get(), str("prompt").get());
    options->setObjectForKey(YNumber::numberWithBool(true).get(), str("showHiddenFiles").get());
    options->setObjectForKey(YNumber::numberWithBool(false).get(), str("canCreateDirectories").get());
    // A string where a flag belongs is ignored.
    options->setObjectForKey(str("yes").get(), str("showModal").get());
    save->setOptions(options.get());

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save Screenshot"));
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("panelMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QStringLiteral("Choose where the screenshot goes."));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Save"));
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.string()));
    // Other types stay allowed in a save panel; a name without extension gets the first.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("*.png *.jpg"), QStringLiteral("*")}));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("png"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->filter() & QDir::Hidden);
    // The option is the reverse of the setting: canCreateDirectories was false, so the dialog is
    // read-only.
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    // The panel is still asynchronous because showModal was given a string and not a number.
    EXPECT_TRUE(save->isAsynchronous());

    // ["*"] allows every type.
    save->setAllowedFileTypes(YArray::arrayWithObjects({str("*").get()}).get());
    // This is what the dialog gets for an empty extension list: one filter for everything and no
    // default suffix. Had "*" been taken for an extension, the filter would read "*.*" and the
    // suffix "*".
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*")});
    EXPECT_EQ(dialog->defaultSuffix(), QString());
}

// The file mode is worked out anew from the stored flags on each change, so this walks through the
// flags in turn and checks that turning one off brings back the mode before it.
TEST_F(QtFilePanel, OpenPanelsChooseFilesFoldersOrBoth)
{
    YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel();
    ASSERT_TRUE(open);
    QFileDialog* dialog = dialogOf(open.get());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    open->setAllowedFileTypes(YArray::arrayWithObjects({str("txt").get()}).get());
    // An open panel gets no extra "*" filter beside its types, unlike the save panel above.
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("*.txt")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    open->setAllowsMultipleSelection(true);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    open->setChoosesDirectories(true);
    // Folders alone take precedence over multiple selection, which is still on here.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    open->setChoosesDirectories(false);
    // The multiple selection set earlier was kept through the folder mode, so the result is
    // ExistingFiles and not ExistingFile.
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_FALSE(dialog->testOption(QFileDialog::ShowDirsOnly));
}

// The two names take the two ways through the dialog's accept(): "a.txt" goes on to QFileDialog's
// own handling, while "sub" is a directory and closes the dialog at once with the folder as the
// choice.
TEST_F(QtFilePanel, TheDefaultOpenPanelTakesAFileOrTheSelectedFolder)
{
    for (const char* name : {"a.txt", "sub"}) {
        SCOPED_TRACE(name);
        YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel();
        open->setInitialDirectory(str(folder.string()));
        QFileDialog* dialog = dialogOf(open.get());
        // Has to be queued before runModal(), which blocks in the dialog's own event loop; the
        // timer fires once that loop runs.
        QTimer::singleShot(0, [dialog, name] {
            dialog->selectFile(QString::fromLatin1(name));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual, so the panel's own override still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        // A dialog that went into the folder instead of choosing it would stay open: it is
        // cancelled then, and the check below fails instead of the test hanging.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
        YSmartPtr<YArray> chosen = open->runModal();
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->count(), 1u);
        EXPECT_EQ(chosen->objectAtIndexAs<YString>(0)->UTF8String(), (folder / name).string());
    }
    // Cancelled: no paths.
    YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel();
    QFileDialog* dialog = dialogOf(open.get());
    // As above, the answer is queued before the blocking call.
    QTimer::singleShot(0, [dialog] { dialog->reject(); });
    // Cancelling gives a null array, not an empty one.
    EXPECT_FALSE(open->runModal());
}

// Runs the same save twice, as a sheet and free, then a cancelled open panel. The listener's call
// count shows that each answer arrives exactly once.
TEST_F(QtFilePanel, AStartedPanelIsASheetOnTheMainWindowOrFreeAndAnswersOnce)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 200, 500, 400});
    // A sheet attaches to the application's main window, so one has to be in front before the
    // panels start.
    window->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    for (bool sheet : {true, false}) {
        SCOPED_TRACE(sheet ? "sheet" : "free");
        YSmartPtr<YSavePanel> save = YSavePanel::savePanel();
        save->setInitialDirectory(str(folder.string()));
        save->setAllowedFileTypes(YArray::arrayWithObjects({str("png").get()}).get());
        YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
        options->setObjectForKey(YNumber::numberWithBool(sheet).get(), str("showAsSheet").get());
        save->setOptions(options.get());
        YSmartPtr<Listener> listener = YMake<Listener>();
        save->didComplete.add(listener.get(), &Listener::completed);
        QFileDialog* dialog = dialogOf(save.get());
        save->begin();
        // Drops the test's own reference while the dialog is up. The panel must stay alive without
        // it until the user answers, which the checks below depend on.
        save = nullptr;
        halvane::test::processQtPending();
        ASSERT_TRUE(dialog->isVisible());
        // A sheet is a child of the main window's widget and blocks that window; a free panel has
        // no parent and blocks nothing.
        EXPECT_EQ(dialog->parentWidget(), sheet ? HVQtBackend::widgetOf(window.get()) : nullptr);
        EXPECT_EQ(dialog->windowModality(), sheet ? Qt::WindowModal : Qt::NonModal);
        // The name typed without extension gets the allowed one.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        QTest::keyClicks(name, QStringLiteral("shot"));
        // Return confirms the dialog, which adds the default suffix to the bare name: "shot"
        // becomes "shot.png".
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return listener->calls > 0; }));
        // Gives a mistaken second completion the chance to arrive before the calls are counted.
        halvane::test::processQtPending();
        EXPECT_EQ(listener->calls, 1);
        // The save panel's result is a single path string, so it is cast to YString and not read
        // as an array.
        auto* path = YCastPtr<YString>(listener->result.get());
        ASSERT_TRUE(path);
        EXPECT_EQ(std::string(path->UTF8String()), (folder / "shot.png").string());
    }

    // Cancelled: the completion fires once, with nothing.
    YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel();
    YSmartPtr<Listener> listener = YMake<Listener>();
    open->didComplete.add(listener.get(), &Listener::completed);
    QFileDialog* dialog = dialogOf(open.get());
    open->begin();
    // Here too the panel has to outlast the test's reference for the cancel to be reported.
    open = nullptr;
    halvane::test::processQtPending();
    dialog->reject();
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return listener->calls > 0; }));
    halvane::test::processQtPending();
    EXPECT_EQ(listener->calls, 1);
    // The listener was called, yet holds no result: that is how a cancel differs from a choice.
    EXPECT_FALSE(listener->result);
    window->close();
}
