// The quick-connect pane: Connect enabled exactly with text, Return and Escape, the completion
// from the history half a second after the last keystroke on the test clock (restarted by each
// keystroke, dropped by Delete backward), and what connecting hands the dispatcher and the
// history for each connection kind.

#include "Client/Desktop/Sources/Windows/MainWindow/HVQCViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::mainwindow;

class QuickConnectTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(window());
        window()->sidebarDidSelectItem(YStr("QC"));
        pane_ = window()->qcViewController();
        ASSERT_TRUE(pane_);
        field_ = pane_->textField();
    }
    // The next test's window starts on the server list again.
    void TearDown() override
    {
        app_->removeObjectForKey(YStr("lastScannerUID").get());
        MainWindowTest::TearDown();
    }
    void history(const std::vector<std::string>& newestFirst)
    {
        app_->removeObjectForKey(YStr("qcHistory").get());
        for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) list()->addQuickConnectEntry(text(*it));
    }
    std::vector<std::string> historyNow() const
    {
        std::vector<std::string> found;
        YSmartPtr<YMutableArray> entries = list()->quickConnectHistory();
        for (uint64_t i = 0; entries && i < entries->count(); ++i) found.push_back(utf8(entries->objectAtIndexAs<YString>(i)));
        return found;
    }
    std::vector<std::string> offered() const
    {
        std::vector<std::string> found;
        if (!pane_->isShowingCompletions()) return found;
        for (uint64_t i = 0; i < pane_->shownCompletions()->count(); ++i)
            found.push_back(utf8(pane_->shownCompletions()->objectAtIndexAs<YString>(i)));
        return found;
    }
    void advance(FakeClock& clock, double seconds)
    {
        clock.advanceSeconds(seconds);
        pumpPending();
    }

    HVQCViewController* pane_ = nullptr;
    HVTextField* field_ = nullptr;
};

TEST_F(QuickConnectTest, TheTextsAndConnectEnabledExactlyWithTextEscapeEmptiesTheField)
{
    EXPECT_EQ(window()->splitView()->rightView(), pane_->view());
    EXPECT_EQ(utf8(pane_->titleLabel()->stringValue()), "Enter Computer ID");
    EXPECT_EQ(utf8(field_->placeholderString()), "Computer ID");
    EXPECT_EQ(utf8(pane_->controlButton()->title()), "Remote Control");
    EXPECT_EQ(utf8(pane_->ftButton()->title()), "File Transfer");
    EXPECT_TRUE(pane_->controlButton()->state());
    EXPECT_FALSE(pane_->connectButton()->isEnabled());
    ASSERT_TRUE(HVFakeUser::type(field_, "m"));
    EXPECT_TRUE(pane_->connectButton()->isEnabled());
    EXPECT_TRUE(HVFakeUser::command(field_, "cancelOperation:"));
    EXPECT_EQ(utf8(field_->stringValue()), "");
    EXPECT_FALSE(pane_->connectButton()->isEnabled());
    // The same pane comes back on the next selection, text and all.
    HVFakeUser::type(field_, "kept");
    window()->sidebarDidSelectItem(YStr("CLOUD_MAIN"));
    window()->sidebarDidSelectItem(YStr("QC"));
    EXPECT_EQ(window()->qcViewController(), pane_);
    EXPECT_EQ(utf8(field_->stringValue()), "kept");
}

TEST_F(QuickConnectTest, TheCompletionComesHalfASecondAfterTheLastKeystrokeWithTheLongerEntriesOnly)
{
    history({"abc", "ab", "xyz"});
    FakeClock clock;
    HVFakeUser::type(field_, "a");
    advance(clock, 0.4);
    EXPECT_FALSE(pane_->isShowingCompletions());
    // The second keystroke starts the wait again.
    HVFakeUser::type(field_, "b");
    advance(clock, 0.4);
    EXPECT_FALSE(pane_->isShowingCompletions());
    EXPECT_TRUE(pane_->hasPendingCompletion());
    advance(clock, 0.11);
    EXPECT_EQ(offered(), (std::vector<std::string>{"abc"}));
    // Choosing it fills the field.
    HVButton* row = YCastPtr<HVButton>(pane_->completionView()->subviews()[0].get());
    ASSERT_TRUE(row);
    EXPECT_TRUE(HVFakeUser::click(row));
    EXPECT_EQ(utf8(field_->stringValue()), "abc");
    EXPECT_FALSE(pane_->isShowingCompletions());
    // Down arrow opens the list at once; with no text it offers the whole history.
    HVFakeUser::command(field_, "cancelOperation:");
    EXPECT_FALSE(HVFakeUser::command(field_, "moveDown:"));
    EXPECT_EQ(offered(), (std::vector<std::string>{"abc", "ab", "xyz"}));
}

TEST_F(QuickConnectTest, DeleteBackwardDropsThePendingCompletion)
{
    history({"abc", "ab"});
    FakeClock clock;
    HVFakeUser::type(field_, "ab");
    EXPECT_TRUE(pane_->hasPendingCompletion());
    HVFakeUser::command(field_, "deleteBackward:");
    EXPECT_EQ(utf8(field_->stringValue()), "a");
    EXPECT_FALSE(pane_->hasPendingCompletion());
    advance(clock, 1.0);
    EXPECT_FALSE(pane_->isShowingCompletions());
    // The next keystroke completes again.
    HVFakeUser::type(field_, "b");
    advance(clock, 0.51);
    EXPECT_EQ(offered(), (std::vector<std::string>{"abc"}));
}

TEST_F(QuickConnectTest, ReturnConnectsWithTheIDAsTypedAndOnlyRemoteControlKeepsItInTheHistory)
{
    history({"h1", "h2", "h3", "h4", "h5", "h6", "h7", "h8", "h9", "h10"});
    LogCapture log;
    HVFakeUser::type(field_, " ab c ");
    EXPECT_TRUE(HVFakeUser::click(pane_->ftButton()));
    EXPECT_TRUE(pane_->ftButton()->state());
    EXPECT_FALSE(pane_->controlButton()->state());
    EXPECT_TRUE(HVFakeUser::command(field_, "insertNewline:"));
    EXPECT_TRUE(log.contains("QCView", kYLogLevelInfo, "connect, isFT: 1."));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "QC: connecting to server with machineUID: [ ab c ], isFT: 1."));
    EXPECT_EQ(historyNow().front(), "h1");
    EXPECT_EQ(historyNow().size(), 10u);

    EXPECT_TRUE(HVFakeUser::click(pane_->controlButton()));
    EXPECT_TRUE(HVFakeUser::click(pane_->connectButton()));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "QC: connecting to server with machineUID: [ ab c ], isFT: 0."));
    const std::vector<std::string> now = historyNow();
    ASSERT_EQ(now.size(), 10u);
    EXPECT_EQ(now.front(), " ab c ");
    EXPECT_EQ(now.back(), "h9");
    // An empty field connects nowhere.
    HVFakeUser::command(field_, "cancelOperation:");
    log.clear();
    pane_->connectAction();
    EXPECT_FALSE(log.contains("Dispatcher", kYLogLevelInfo, "QC: connecting"));
}

// An address typed where a Computer ID belongs is not sent to the cloud: the sheet says what the
// field takes and where a host is entered.
TEST_F(QuickConnectTest, AnAddressIsNotSentAsAComputerIDAndTheSheetPointsToNewConnection)
{
    struct Row {
        const char* typed;
        bool address;
    };
    const Row rows[] = {{"10.0.0.5:5900", true}, {"desk.example:3389", true}, {"vnc://desk", true},
                        {"me@desk", true},        {"192.168.1.20", true},      {"[::1]", true},
                        {"machine-0001", false},  {"123456789", false},        {"1.2.3", false}};
    for (const Row& row : rows) EXPECT_EQ(HVQCViewController::looksLikeAddress(text(row.typed)), row.address) << row.typed;

    LogCapture log;
    HVFakeUser::type(field_, "10.0.0.5:5900");
    EXPECT_TRUE(HVFakeUser::command(field_, "insertNewline:"));
    EXPECT_FALSE(log.contains("Dispatcher", kYLogLevelInfo, "QC: connecting"));
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts().back().message, "\"10.0.0.5:5900\" is not a Computer ID");
    EXPECT_NE(fake_->alerts().back().informative.find("choose File > New Connection"), std::string::npos);
    EXPECT_TRUE(fake_->alerts().back().sheet);
    EXPECT_TRUE(historyNow().empty() || historyNow().front() != "10.0.0.5:5900");
}

} // namespace
