// The settings sheet's controls and what they write, on the recording toolkit over the test's
// own server list: text fields (length limits, integers, trimmed words), pop-ups of values, of
// SSH hosts and RD gateways with their "None" and "Edit" rows (the preferences opened at their
// pane, a host deleted there), check boxes, the ordered check list (its up/down control and a
// drag within it), the path line and the key-file panel (answered by a recording panel), the
// groups field (kept across rebuilds, completed, stored by Save), and a change of the desktop's
// scheme.

#include "Client/Desktop/Sources/Windows/ServerSettings/ServerSettingsTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsMultiselectController.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

#include <cstdint>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace halvane::test::serversettings;

namespace {

// Records what the sheet sets and answers each run with the paths the test set (none: cancel).
class SheetRecordingPanel : public YPlatformFilePanel {
public:
    // Most setters append one string of the form "name=value" to calls, so a test can ask with
    // has() what the sheet set, in any order. Setters with an empty body are left unrecorded.
    void setTitle(const YString* title) override { calls.push_back("title=" + utf8(title)); }
    void setMessage(const YString*) override {}
    void setPrompt(const YString*) override {}
    void setDirectory(const YString* path) override { calls.push_back("directory=" + utf8(path)); }
    void setNameFieldValue(const YString* name) override { calls.push_back("name=" + utf8(name)); }
    // A null list of types means that any file may be chosen; it is recorded as "types=all" and
    // any other list as "types=some", without its contents.
    void setAllowedFileTypes(const YArray* types) override { calls.push_back(types ? "types=some" : "types=all"); }
    void setAllowsOtherFileTypes(bool) override {}
    void setCanChooseFiles(bool can) override { calls.push_back(can ? "files=1" : "files=0"); }
    void setCanChooseDirectories(bool can) override { calls.push_back(can ? "folders=1" : "folders=0"); }
    void setAllowsMultipleSelection(bool) override {}
    void setShowsHiddenFiles(bool) override {}
    void setCanCreateDirectories(bool) override {}
    void setTreatsPackagesAsDirectories(bool) override {}
    // The answer follows from chosen alone: with a list of paths the run ends as confirmed, with
    // null as cancelled. chosenPaths() hands back the same list, so the two cannot disagree.
    int32_t runModal() override { return chosen ? kOKCode : kCancelCode; }
    // Only noted: the completion is never called, so code that waited for it would get no answer.
    // The tests rely on runModal() instead.
    void begin(bool, Completion*) override { calls.push_back("begin"); }
    YSmartPtr<YArray> chosenPaths() const override { return chosen; }
    // Matches a whole entry, not a part of it: "directory=/a" is not found when the sheet set
    // "/a/b".
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<std::string> calls;
    YSmartPtr<YArray> chosen;
};

// The preferences window: what the sheet asked of it.
std::vector<std::string> gSheetPreferencesCalls;

// Stands in for the preferences window and writes each request into gSheetPreferencesCalls. The
// order in that list counts: the tests expect "show" before the pane. The list is global and
// outlives a test, so a test clears it just before the step it checks.
class SheetPreferencesWindow : public HVAppSettingsWindowController {
public:
    static YObject* create() { return new SheetPreferencesWindow; }
    void showWithKeyMapperProfile(YString*) override { gSheetPreferencesCalls.push_back("show"); }
    void selectSSHTunnelsPane() override { gSheetPreferencesCalls.push_back("ssh"); }
    void selectRDGatewaysPane() override { gSheetPreferencesCalls.push_back("rdg"); }
    void cleanup() override {}
};

// Registered before the settings controller is made.
class SheetPreferencesEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Puts the recording window under the real controller's class name, so that a lookup by
        // that name in the shared factory makes the recorder.
        YClassFactory::sharedFactory()->registerClass(HVAppSettingsWindowController::kClassName, &SheetPreferencesWindow::create);
    }
};
// The variable exists so that the call runs during static initialization, before the first test.
// The test framework owns the environment from then on and deletes it itself, so nothing here may
// delete it.
testing::Environment* const gSheetPreferencesEnvironment = testing::AddGlobalTestEnvironment(new SheetPreferencesEnvironment);

// The factory takes a plain function, which can capture nothing, so the fixture and SheetMakePanel
// share these two globals: the panel made last, and the paths the next panel will answer with.
YSmartPtr<SheetRecordingPanel> gSheetPanel;
YSmartPtr<YArray> gSheetAnswer;

YObject* SheetMakePanel()
{
    gSheetPanel = YMake<SheetRecordingPanel>();
    // The answer is taken over when the panel is made. A test therefore has to set gSheetAnswer
    // before the click that opens the panel; a later change reaches only the next panel.
    gSheetPanel->chosen = gSheetAnswer;
    return new YOpenPanel(gSheetPanel.get());
}

// The UTF-8 bytes of the no-break space, which parts the names in the text of the groups field. An
// ordinary blank does not part them, so "Home Lab" is one name.
const std::string kNoBreak = "\xC2\xA0";
// Marks a case of the integer table in which the key must be gone. It is far outside the values
// the table expects to be stored (-7 to 2147483647), so it cannot be taken for one of them.
constexpr int64_t kRemoved = INT64_MIN;

class SheetControlsTest : public ServerSettingsTest {
protected:
    void SetUp() override
    {
        ServerSettingsTest::SetUp();
        // Both globals outlive a test. Without the reset, a check that a panel was made could pass
        // on the panel of an earlier test, and an old answer could confirm a panel meant to be
        // cancelled.
        gSheetPanel = nullptr;
        gSheetAnswer = nullptr;
        YClassFactory::sharedFactory()->registerClass(YOpenPanel::kClassName, &SheetMakePanel);
    }
    // Builds an entry whose form is one "Main" header followed by the given items in their order.
    // The header takes index 0, so the first item stands at index 1.
    YSmartPtr<ScriptedSettings> scripted(std::initializer_list<YSmartPtr<YMutableDictionary>> items)
    {
        YSmartPtr<ScriptedSettings> made = YMake<ScriptedSettings>();
        made->setName(YStr("Scripted").get());
        made->form->addObject(header("Main", 0).get());
        for (const auto& each : items) made->form->addObject(each.get());
        return made;
    }
    static std::vector<std::string> titles(HVPopUpButton* popUp)
    {
        std::vector<std::string> found;
        // A separator comes out as an empty title, which is why the expected lists of the host
        // pop-ups hold "" between "None" and the "Edit" row.
        for (const YSmartPtr<YString>& title : popUp->itemTitles()) found.push_back(utf8(title.get()));
        return found;
    }
    YSmartPtr<SSHServerSettings> addHost(const char* host)
    {
        YSmartPtr<SSHServerSettings> made = YMake<SSHServerSettings>(list()->credentialStore());
        // The host name is set before the save, so the server list stores a complete entry. The
        // returned object gives the tests the uid they need to select or remove the host.
        made->setHost(YStr(host).get());
        list()->saveSSHServer(made.get());
        return made;
    }
    YSmartPtr<HVNetScanner> group(const std::string& name)
    {
        // Makes the group for the test's own list and then adds it as a list of one. Callers that
        // need its uid keep the result; the others ignore it.
        YSmartPtr<HVNetScanner> scanner = HVNetScanner::createStored(list(), nullptr, YStr(name.c_str()).get());
        list()->addScanners(YArray::arrayWithObject(scanner.get()).get());
        return scanner;
    }
    std::vector<std::string> groupNames() const
    {
        std::vector<std::string> names;
        YSmartPtr<YArray> all = list()->categoryNames(list()->categoryUIDs().get());
        for (uint64_t i = 0; all && i < all->count(); ++i) names.push_back(utf8(YCastPtr<YString>(all->objectAtIndex(i))));
        return names;
    }
    std::vector<std::string> entryGroups(HVCommonSettings* settings) const
    {
        std::vector<std::string> names;
        // The entry stores uids, not names, so each one is looked up in the server list. A missing
        // value and an empty list both give no names, so a test cannot tell them apart by this.
        YSmartPtr<YArray> uids = YCast<YArray>(settings->valueForKey(YStr("categories").get()).get());
        for (uint64_t i = 0; uids && i < uids->count(); ++i)
            names.push_back(utf8(list()->categoryName(YCastPtr<YString>(uids->objectAtIndex(i))).get()));
        return names;
    }
    std::vector<std::string> completions(const char* typed)
    {
        // Starts at a value that is not the expected one, so the check for -1 proves that the call
        // really wrote to it and did not merely leave it alone.
        int64_t selected = 7;
        YSmartPtr<YArray> offered = sheet()->tokenFieldCompletionsForSubstring(
            sheet()->controls().groupsField(), YStr(typed).get(), 0, &selected);
        EXPECT_EQ(selected, -1);
        std::vector<std::string> names;
        for (uint64_t i = 0; i < offered->count(); ++i) names.push_back(utf8(YCastPtr<YString>(offered->objectAtIndex(i))));
        return names;
    }
    static std::vector<std::string> pairs(HVSettingsModel* settings, const char* key)
    {
        std::vector<std::string> found;
        YSmartPtr<YArray> values = YCast<YArray>(settings->valueForKey(YStr(key).get()).get());
        for (uint64_t i = 0; values && i < values->count(); ++i) {
            YSmartPtr<YArray> pair = values->arrayAtIndex(i);
            // Each stored row is a pair of a name and a flag. It is folded into one word, so
            // {"Tight", true} reads "Tight+" and {"Raw", false} reads "Raw-", and order and flags
            // are compared at once.
            found.push_back(utf8(pair->stringAtIndex(0).get()) + (pair->numberAtIndex(1)->boolValue() ? "+" : "-"));
        }
        return found;
    }
};

TEST_F(SheetControlsTest, TextFieldsStopAtTheirLengthShowIntegersAndStoreTrimmedWordsAndLeadingIntegers)
{
    YSmartPtr<YMutableDictionary> zero = itemOf("string", "b"), five = itemOf("string", "c"), negative = itemOf("string", "d"),
                                  odd = itemOf("string", "e");
    // Four ways to state the length: zero, a usable 5, a negative number and a word. Item "a"
    // states none. Only the 5 is honoured; the others fall back to 255, so 300 typed characters
    // are stored as 255.
    zero->setObjectForKey(n(0).get(), YStr("maxLength").get());
    five->setObjectForKey(n(5).get(), YStr("maxLength").get());
    negative->setObjectForKey(n(-3).get(), YStr("maxLength").get());
    odd->setObjectForKey(YStr("many").get(), YStr("maxLength").get());
    YSmartPtr<ScriptedSettings> settings = scripted({itemOf("string", "a"), zero, five, negative, odd, itemOf("int", "port"),
                                                     itemOf("int", "texty"), itemOf("password", "secret")});
    settings->setValueForKey(n(5900).get(), YStr("port").get());
    settings->setValueForKey(YStr("5901").get(), YStr("texty").get());
    open(settings, false);
    const std::string longText(300, 'x');
    for (const char* key : {"a", "b", "d", "e"}) {
        type(field(key), longText.c_str());
        EXPECT_EQ(utf8(settings->stringForKey(YStr(key).get()).get()).size(), 255u) << key;
    }
    type(field("c"), "abcdefgh");
    EXPECT_EQ(utf8(settings->stringForKey(YStr("c").get()).get()), "abcde");
    // An int item shows its value only when a number is stored. The number 5900 appears as text,
    // while the string "5901" under "texty" leaves the field empty.
    EXPECT_EQ(utf8(field("port")->stringValue()), "5900");
    EXPECT_EQ(utf8(field("texty")->stringValue()), "");
    EXPECT_TRUE(field("secret")->isSecure());
    // The cast turns the sheet into the delegate interface first, so both sides are pointers of
    // the same type and the comparison is about the same object.
    EXPECT_EQ(field("a")->delegate(), static_cast<HVTextFieldDelegate*>(sheet()));

    // A word with blanks around is stored bare; the field keeps what was typed.
    type(field("a"), "  word \t");
    EXPECT_EQ(utf8(settings->stringForKey(YStr("a").get()).get()), "word");
    EXPECT_EQ(utf8(field("a")->stringValue()), "  word \t");
    struct Case {
        const char* typed;
        // Empty text removes the key rather than storing 0. Otherwise the leading integer counts:
        // "12ab" gives 12, "ab" gives 0, " -7" skips the blank, and 99999999999 is held at
        // 2147483647, the largest 32-bit signed value.
        int64_t stored;
    } cases[] = {{"", kRemoved}, {"12ab", 12}, {"ab", 0}, {" -7", -7}, {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(field("port"), c.typed);
        YSmartPtr<YObject> value = settings->valueForKey(YStr("port").get());
        const YNumber* number = YCastPtr<YNumber>(value.get());
        if (c.stored == kRemoved) EXPECT_FALSE(value);
        else EXPECT_EQ(number ? number->longValue() : -99, c.stored);
    }
}

TEST_F(SheetControlsTest, SelectPopUpsTitleTheirRowsAndAChoiceWritesRebuildsAndRefocuses)
{
    YSmartPtr<YMutableDictionary> select = itemOf("select", "mode"), broken = itemOf("select", "broken");
    select->setObjectForKey(YArray::arrayWithObjects({YStr("alpha").get(), YStr("beta").get(), YStr("gamma").get()}).get(),
                            YStr("values").get());
    // Shorter than the list of values on purpose: row 0 has a friendly title and shows "Alpha!",
    // while rows 1 and 2 have none and show their values "beta" and "gamma".
    select->setObjectForKey(YArray::arrayWithObject(YStr("Alpha!").get()).get(), YStr("friendlyValues").get());
    broken->setObjectForKey(YStr("not a list").get(), YStr("values").get());
    YSmartPtr<ScriptedSettings> settings = scripted({select, broken, itemOf("bool", "flag")});
    settings->setValueForKey(YStr("gamma").get(), YStr("mode").get());
    open(settings, false);
    HVPopUpButton* popUp = YCastPtr<HVPopUpButton>(control("mode"));
    ASSERT_TRUE(popUp);
    EXPECT_EQ(titles(popUp), (std::vector<std::string>{"Alpha!", "beta", "gamma"}));
    EXPECT_EQ(popUp->indexOfSelectedItem(), 2);
    // A "values" entry that is not a list gives a pop-up without rows; the item still gets its
    // control.
    EXPECT_EQ(YCastPtr<HVPopUpButton>(control("broken"))->numberOfItems(), 0);

    // A choice writes the value and then builds the form anew, so the control is looked up again
    // afterwards. The old pointer is only compared with the new one and must not be used any more.
    popUp->performSelectItem(1);
    EXPECT_EQ(utf8(settings->stringForKey(YStr("mode").get()).get()), "beta");
    HVPopUpButton* rebuilt = YCastPtr<HVPopUpButton>(control("mode"));
    EXPECT_NE(rebuilt, popUp);
    EXPECT_EQ(rebuilt->indexOfSelectedItem(), 1);
    EXPECT_EQ(sheet()->firstResponder(), static_cast<HVResponder*>(rebuilt));

    HVButton* box = YCastPtr<HVButton>(control("flag"));
    box->performClick();
    EXPECT_TRUE(settings->boolForKey(YStr("flag").get()));
    EXPECT_TRUE(YCastPtr<HVButton>(control("flag"))->state());
    // The click rebuilt the form too, so the focus has to be on the new check box. The lookup by
    // key finds that one, whereas box still names the control from before the click.
    EXPECT_EQ(sheet()->firstResponder(), static_cast<HVResponder*>(control("flag")));
}

TEST_F(SheetControlsTest, HostPopUpsOfferNoneAndEditAndFollowTheHostListOfThePreferences)
{
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeRDP");
    open(settings, false);
    HVPopUpButton* ssh = YCastPtr<HVPopUpButton>(show("ssh.tunnelUID"));
    ASSERT_TRUE(ssh);
    EXPECT_EQ(titles(ssh), (std::vector<std::string>{"None", "", "Edit SSH Tunnels..."}));
    EXPECT_TRUE(ssh->isSeparatorItemAtIndex(1));
    // Row 1 is the separator. Choosing it is refused, and the selection stays on "None" in row 0.
    EXPECT_FALSE(ssh->performSelectItem(1));
    EXPECT_EQ(ssh->indexOfSelectedItem(), 0);
    // The first sheet is closed before the host is added, so the second one is opened with a list
    // that already holds the host.
    sheet()->cancel();

    YSmartPtr<SSHServerSettings> host = addHost("jump.example");
    settings->setValueForKey(host->uid().get(), YStr("ssh.tunnelUID").get());
    open(settings, false);
    ssh = YCastPtr<HVPopUpButton>(show("ssh.tunnelUID"));
    HVServerSettingsSheet* shown = sheet();
    // With one host the rows are "None" 0, separator 1, the host 2, separator 3 and "Edit" 4. The
    // second separator is there only because there is a host; without hosts there are three rows.
    ASSERT_EQ(ssh->numberOfItems(), 5);
    EXPECT_TRUE(ssh->isSeparatorItemAtIndex(3));
    EXPECT_EQ(ssh->indexOfSelectedItem(), 2);

    // "Edit SSH Tunnels..." opens the preferences there and changes nothing.
    gSheetPreferencesCalls.clear();
    ssh->performSelectItem(4);
    EXPECT_EQ(gSheetPreferencesCalls, (std::vector<std::string>{"show", "ssh"}));
    // The pop-up falls back to "None" although the entry keeps its host, as the next check shows.
    // The two agree again only after reloadModel(), when row 2 is selected from the stored uid.
    EXPECT_EQ(ssh->indexOfSelectedItem(), 0);
    EXPECT_EQ(utf8(controller->settings()->stringForKey(YStr("ssh.tunnelUID").get()).get()), utf8(host->uid().get()));
    shown->reloadModel();
    shown->focusControlWithItemID(YStr("ssh.tunnelUID").get());
    EXPECT_EQ(YCastPtr<HVPopUpButton>(control("ssh.tunnelUID"))->indexOfSelectedItem(), 2);

    // The host deleted in the preferences: the selector shows "None" and the entry forgets it.
    list()->removeSSHServer(host->uid().get());
    // Removing the host from the list is not enough for the open sheet; the posted change makes it
    // refill its pop-ups. The checks follow at once, so the sheet must have reacted by the time
    // this call returns.
    HVPostTunnelListChanged();
    EXPECT_FALSE(controller->settings()->valueForKey(YStr("ssh.tunnelUID").get()));
    EXPECT_EQ(shown->controls().sshTunnelsSelector()->indexOfSelectedItem(), 0);
    EXPECT_EQ(shown->controls().sshTunnelsSelector()->numberOfItems(), 3);

    // "None" in the gateway pop-up removes the gateway.
    controller->settings()->setValueForKey(YStr("some-gateway").get(), YStr("rdpTsg.UID").get());
    HVPopUpButton* gateway = YCastPtr<HVPopUpButton>(show("rdpTsg.UID"));
    ASSERT_TRUE(gateway);
    EXPECT_EQ(titles(gateway).back(), "Edit RD Gateways...");
    gateway->performSelectItem(0);
    EXPECT_FALSE(controller->settings()->valueForKey(YStr("rdpTsg.UID").get()));
    gSheetPreferencesCalls.clear();
    // Without gateways the rows are "None", a separator and "Edit", so the last one is row 2. The
    // pop-up is fetched again because choosing "None" has just rebuilt the form.
    YCastPtr<HVPopUpButton>(control("rdpTsg.UID"))->performSelectItem(2);
    EXPECT_EQ(gSheetPreferencesCalls, (std::vector<std::string>{"show", "rdg"}));
}

TEST_F(SheetControlsTest, TheCheckListMovesRowsByItsControlAndByADragBetweenRows)
{
    // Gives a new list at each call, all flags on, so the moves made in the first half of the test
    // leave no trace in the list the drag starts from.
    auto list3 = [] {
        YSmartPtr<YMutableArray> values = YMutableArray::array();
        for (const char* name : {"Tight", "ZRLE", "Raw"})
            values->addObject(YArray::arrayWithObjects({YStr(name).get(), YNumber::numberWithBool(true).get()}).get());
        return values;
    };
    YSmartPtr<ScriptedSettings> settings = scripted({itemOf("multiselect", "encodings"), itemOf("multiselect", "single")});
    settings->setValueForKey(list3().get(), YStr("encodings").get());
    settings->setValueForKey(YArray::arrayWithObject(YArray::arrayWithObjects({YStr("Only").get(), YNumber::numberFalse().get()}).get())
                                 .get(),
                             YStr("single").get());
    open(settings, false);
    HVView* container = control("encodings");
    ASSERT_TRUE(container);
    // The check list's control is a container with the table as its first subview and the up/down
    // control as its second. The tests depend on this order.
    HVTableView* table = YCastPtr<HVTableView>(container->subviews()[0].get());
    HVSegmentedControl* upDown = YCastPtr<HVSegmentedControl>(container->subviews()[1].get());
    ASSERT_TRUE(table && upDown);
    EXPECT_EQ(table->numberOfRows(), 3);
    // The pair is (up, down). No selected row gives neither; row 0 of three can only go down, row
    // 2 only up, and row 1 both ways.
    auto enabled = [&] { return std::make_pair(upDown->isEnabledForSegment(0), upDown->isEnabledForSegment(1)); };
    EXPECT_EQ(enabled(), std::make_pair(false, false));
    table->selectRowIndexes({0}, false);
    EXPECT_EQ(enabled(), std::make_pair(false, true));
    table->selectRowIndexes({2}, false);
    EXPECT_EQ(enabled(), std::make_pair(true, false));
    table->selectRowIndexes({1}, false);
    EXPECT_EQ(enabled(), std::make_pair(true, true));
    // Segment 1 moves the selected row down: ZRLE goes from row 1 to row 2 and the selection goes
    // with it. That is why the two clicks on segment 0 below carry the same row on, from 2 over 1
    // to 0.
    upDown->performClickOnSegment(1);
    EXPECT_EQ(pairs(settings, "encodings"), (std::vector<std::string>{"Tight+", "Raw+", "ZRLE+"}));
    EXPECT_EQ(table->selectedRow(), 2);
    upDown->performClickOnSegment(0);
    upDown->performClickOnSegment(0);
    EXPECT_EQ(pairs(settings, "encodings"), (std::vector<std::string>{"ZRLE+", "Tight+", "Raw+"}));
    EXPECT_EQ(table->selectedRow(), 0);
    // A click on a box turns its flag over.
    YCastPtr<HVButton>(table->viewAtColumnRow(0, 1, true))->performClick();
    // After the moves row 1 is Tight, so its flag alone turns from on to off, and the order stays
    // as it was.
    EXPECT_EQ(pairs(settings, "encodings"), (std::vector<std::string>{"ZRLE+", "Tight-", "Raw+"}));

    // A list of one row keeps both disabled.
    HVView* single = control("single");
    HVTableView* singleTable = YCastPtr<HVTableView>(single->subviews()[0].get());
    HVSegmentedControl* singleUpDown = YCastPtr<HVSegmentedControl>(single->subviews()[1].get());
    singleTable->selectRowIndexes({0}, false);
    EXPECT_FALSE(singleUpDown->isEnabledForSegment(0));
    EXPECT_FALSE(singleUpDown->isEnabledForSegment(1));

    // Row 0 dragged between rows 1 and 2; a drop on a row, or from elsewhere, is refused.
    settings->setValueForKey(list3().get(), YStr("encodings").get());
    // The check lists stand in the order of their items, so the first belongs to "encodings". It
    // has to work on the list just stored and not on a copy from before: the expected order at the
    // end follows from Tight, ZRLE, Raw.
    HVServerSettingsMultiselectController* lists = sheet()->controls().checkLists().front().get();
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    ASSERT_TRUE(pasteboard);
    ASSERT_TRUE(lists->tableViewWriteRowsWithIndexesToPasteboard(table, {0}, pasteboard.get()));
    // Only a single row can be dragged. After this refusal row 0 is written once more, so the
    // drops below start from a pasteboard filled by an accepted drag.
    EXPECT_FALSE(lists->tableViewWriteRowsWithIndexesToPasteboard(table, {0, 1}, pasteboard.get()));
    ASSERT_TRUE(lists->tableViewWriteRowsWithIndexesToPasteboard(table, {0}, pasteboard.get()));
    HVDraggingInfo fromTable(pasteboard.get(), YPoint{}, kHVDragOperationEvery, table);
    // Same pasteboard but another source view: the drop is judged by where the drag began, not
    // only by what the pasteboard holds.
    HVDraggingInfo fromElsewhere(pasteboard.get(), YPoint{}, kHVDragOperationEvery, container);
    EXPECT_EQ(lists->tableViewValidateDrop(table, fromTable, 1, HVTableViewDropOperation::on), kHVDragOperationNone);
    EXPECT_EQ(lists->tableViewValidateDrop(table, fromElsewhere, 2, HVTableViewDropOperation::above), kHVDragOperationNone);
    EXPECT_EQ(lists->tableViewValidateDrop(table, fromTable, 2, HVTableViewDropOperation::above), kHVDragOperationMove);
    EXPECT_FALSE(lists->tableViewAcceptDrop(table, fromTable, 1, HVTableViewDropOperation::on));
    // The target row is counted before the dragged row is taken out. "Above row 2" therefore puts
    // row 0 between ZRLE and Raw, where it ends at index 1: Tight, ZRLE, Raw becomes ZRLE, Tight,
    // Raw.
    ASSERT_TRUE(lists->tableViewAcceptDrop(table, fromTable, 2, HVTableViewDropOperation::above));
    EXPECT_EQ(pairs(settings, "encodings"), (std::vector<std::string>{"ZRLE+", "Tight+", "Raw+"}));
}

TEST_F(SheetControlsTest, PathLinesTellWhatIsChosenAndTheKeyPanelStoresTheFilesBytes)
{
    YSmartPtr<ScriptedSettings> settings =
        scripted({itemOf("privatekey", "ssh.tunnelPrivateKeyPathContent"), itemOf("folderpath", "folder"),
                  itemOf("sandboxFolderBookmark", "bookmark")});
    settings->setValueForKey(YStr("/srv/share").get(), YStr("folder").get());
    settings->setValueForKey(YData::dataWithBytes("zz", 2).get(), YStr("bookmark").get());
    open(settings, false);
    // A path item's control is a container: the button that opens the panel comes first, the line
    // with its error sign second. The container is looked up at each call, so the text is that of
    // the form as it stands now.
    auto line = [&](const char* key) {
        HVView* container = control(key);
        HVTextFieldWithErrorSign* sign = YCastPtr<HVTextFieldWithErrorSign>(container->subviews()[1].get());
        return utf8(sign->textField()->stringValue());
    };
    EXPECT_EQ(line("ssh.tunnelPrivateKeyPathContent"), "Keyfile not selected");
    EXPECT_EQ(line("folder"), "/srv/share");
    // The two stored bytes are no bookmark that can be resolved, so the line says so instead of
    // reporting that nothing was selected.
    EXPECT_EQ(line("bookmark"), "Sandbox bookmark became invalid");

    // Only ~/.ssh exists: the panel starts there with "id_rsa" proposed; the chosen file's bytes
    // are stored.
    const std::string home = halvane::test::testHome();
    // Deletes the folder with all it contains, so the home used here has to be the test's own. An
    // empty ~/.ssh makes the proposed directory and name independent of earlier tests.
    std::filesystem::remove_all(home + "/.ssh");
    std::filesystem::create_directories(home + "/.ssh");
    const std::string keyPath = home + "/chosen_key";
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the panel's answer is read.
    std::ofstream(keyPath) << "KEY BYTES";
    gSheetAnswer = YArray::arrayWithObject(YStr(keyPath.c_str()).get());
    auto choose = [&] { YCastPtr<HVButton>(control("ssh.tunnelPrivateKeyPathContent")->subviews()[0].get())->performClick(); };
    choose();
    ASSERT_TRUE(gSheetPanel);
    EXPECT_TRUE(gSheetPanel->has("directory=" + home + "/.ssh"));
    EXPECT_TRUE(gSheetPanel->has("name=id_rsa"));
    EXPECT_TRUE(gSheetPanel->has("title=Choose Key File"));
    EXPECT_TRUE(gSheetPanel->has("folders=0"));
    YSmartPtr<YData> stored = settings->dataForKey(YStr("ssh.tunnelPrivateKeyPathContent").get());
    ASSERT_TRUE(stored);
    // The stored bytes carry no end mark, so the string is built with the explicit length.
    EXPECT_EQ(std::string(static_cast<const char*>(stored->bytes()), stored->length()), "KEY BYTES");
    EXPECT_EQ(line("ssh.tunnelPrivateKeyPathContent"), "Keyfile is selected");
    // While a panel is open the sheet remembers which item it belongs to; -1 means none. It has to
    // return to -1 after a choice and after a cancel alike.
    EXPECT_EQ(sheet()->openPanelItemIndex(), -1);

    // A file that cannot be read (a folder, a missing one) and one over what the file manager
    // reads remove the key.
    const std::string huge = home + "/huge";
    std::ofstream(huge).close();
    // Only the file's length is set and no data is written, so the test need not produce two
    // gigabytes. An assertion, because a file that stayed empty would not test the size limit at
    // all.
    ASSERT_EQ(truncate(huge.c_str(), 2200000000LL), 0);
    for (const std::string& path : {home + "/.ssh", huge, home + "/missing"}) {
        SCOPED_TRACE(path);
        // A key is put back at the start of each pass. Otherwise the first path would remove it
        // and the later ones would pass without having removed anything.
        settings->setValueForKey(YData::dataWithBytes("k", 1).get(), YStr("ssh.tunnelPrivateKeyPathContent").get());
        gSheetAnswer = YArray::arrayWithObject(YStr(path.c_str()).get());
        choose();
        EXPECT_FALSE(settings->valueForKey(YStr("ssh.tunnelPrivateKeyPathContent").get()));
        EXPECT_EQ(line("ssh.tunnelPrivateKeyPathContent"), "Keyfile not selected");
    }
    std::filesystem::remove(huge);

    // A cancelled panel changes nothing; a folder is stored as its path.
    gSheetAnswer = nullptr;
    // With no answer set the panel reports a cancel, so the choice ends before any file is read;
    // what is checked is that the sheet no longer counts a panel as open.
    choose();
    EXPECT_EQ(sheet()->openPanelItemIndex(), -1);
    gSheetAnswer = YArray::arrayWithObject(YStr("/srv/other").get());
    YCastPtr<HVButton>(control("folder")->subviews()[0].get())->performClick();
    EXPECT_EQ(utf8(settings->stringForKey(YStr("folder").get()).get()), "/srv/other");
    // Each click makes a new panel, so this looks at the record of the folder item's panel only;
    // the key file's panel had recorded "folders=0".
    EXPECT_TRUE(gSheetPanel->has("folders=1"));

    // This platform makes no sandbox bookmarks: choosing a folder there ends in the alert and the
    // stored bookmark goes.
    gSheetAnswer = YArray::arrayWithObject(YStr("/srv/other").get());
    YCastPtr<HVButton>(control("bookmark")->subviews()[0].get())->performClick();
    EXPECT_TRUE(gSheetPanel->has("directory=" + home));
    ASSERT_FALSE(fake->alerts().empty());
    EXPECT_EQ(fake->alerts().back().message, "Folder Redirection");
    EXPECT_EQ(fake->alerts().back().informative, "Failed to obtain sandbox bookmark");
    EXPECT_FALSE(settings->valueForKey(YStr("bookmark").get()));
    EXPECT_EQ(line("bookmark"), "Folder not selected");
}

TEST_F(SheetControlsTest, TheGroupsFieldKeepsWhatIsTypedCompletesByPrefixAndSaveStoresTheGroups)
{
    group("Office");
    group("Home Lab");
    group("Offsite");
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC");
    // The strong reference keeps the sheet alive while the test goes on using it, through save(),
    // which ends the sheet.
    YSmartPtr<HVServerSettingsSheet> shown(open(settings, false));
    HVTokenField* tokens = shown->controls().groupsField();
    ASSERT_TRUE(tokens);
    EXPECT_EQ(utf8(tokens->stringValue()), "");
    type(tokens, ("Office" + kNoBreak + "Of").c_str());
    // Editing the groups writes nothing.
    EXPECT_EQ(entryGroups(controller->settings()).size(), 0u);
    // "Of" begins both "Office" and "Offsite", but "Office" is already named in the field, so only
    // "Offsite" is offered. The match minds the case, so "of" finds nothing, and an empty text
    // offers every group not yet named.
    EXPECT_EQ(completions("Of"), (std::vector<std::string>{"Offsite"}));
    EXPECT_EQ(completions("of"), (std::vector<std::string>{}));
    EXPECT_EQ(completions(""), (std::vector<std::string>{"Home Lab", "Offsite"}));

    // A rebuild keeps the typed text.
    YCastPtr<HVButton>(control("privacy.storeThumbnail"))->performClick();
    // The rebuild makes a new field object, so a pointer taken before it must not be used again.
    // The text is carried over, including the unfinished "Of".
    EXPECT_NE(shown->controls().groupsField(), tokens);
    EXPECT_EQ(utf8(shown->controls().groupsField()->stringValue()), "Office" + kNoBreak + "Of");

    type(shown->controls().groupsField(),
         ("Office" + kNoBreak + "Garage" + kNoBreak + "Garage" + kNoBreak + "office").c_str());
    shown->save();
    // "Garage" was typed twice but makes one group. "office" differs from "Office" in case and so
    // becomes a group of its own, which brings the three groups to five.
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Office", "Home Lab", "Offsite", "Garage", "office"}));
    EXPECT_EQ(entryGroups(controller->settings()), (std::vector<std::string>{"Office", "Garage", "office"}));
    // The result arrives some time after save(), so the test waits for it before it opens the next
    // sheet.
    ASSERT_TRUE(waitForResult());

    // Emptied, the entry is in no group and no group is made.
    shown = open(controller->settings(), false);
    EXPECT_EQ(utf8(shown->controls().groupsField()->stringValue()),
              "Office" + kNoBreak + "Garage" + kNoBreak + "office");
    type(shown->controls().groupsField(), "");
    shown->save();
    // Saving an empty field takes the entry out of its groups but deletes none of them, so the
    // list still has five.
    EXPECT_EQ(groupNames().size(), 5u);
    EXPECT_EQ(entryGroups(controller->settings()).size(), 0u);
}

TEST_F(SheetControlsTest, AGroupNamedWithANoBreakSpaceStaysWholeAndManyGroupsComplete)
{
    // The name contains the very character that parts the names in the field. It must be
    // recognized as one existing group and not split into "Server" and "Room".
    const std::string spaced = "Server" + kNoBreak + "Room";
    YSmartPtr<HVNetScanner> room = group(spaced);
    YSmartPtr<YMutableArray> racks = YMutableArray::array();
    for (int i = 0; i < 1000; ++i)
        racks->addObject(HVNetScanner::createStored(list(), nullptr, YStr(("Rack " + std::to_string(i)).c_str()).get()).get());
    // The thousand groups are added in a single call rather than one by one.
    list()->addScanners(racks.get());
    YSmartPtr<RFBServerSettings> settings = entry("connectionTypeVNC");
    settings->setValueForKey(YArray::arrayWithObject(room->uid().get()).get(), YStr("categories").get());
    YSmartPtr<HVServerSettingsSheet> shown(open(settings, false));
    EXPECT_EQ(utf8(shown->controls().groupsField()->stringValue()), spaced);
    // The prefix fits "Rack 99" itself and "Rack 990" to "Rack 999", which makes 1 + 10 = 11. The
    // blank at the end of "Rack " below counts as part of the prefix and fits all 1000.
    EXPECT_EQ(completions("Rack 99").size(), 11u);
    EXPECT_EQ(completions("Rack ").size(), 1000u);
    shown->save();
    EXPECT_EQ(entryGroups(controller->settings()), (std::vector<std::string>{spaced}));
    // One group with the no-break space and 1000 racks: a split name would have added more.
    EXPECT_EQ(groupNames().size(), 1001u);
}

TEST_F(SheetControlsTest, AChangeOfTheDesktopSchemeCancelsTheSheet)
{
    open(entry("connectionTypeVNC"), false);
    const bool dark = HVAppearance::isDark();
    HVAppearance::setDark(!dark);
    // The scheme is a setting shared by the whole process, so it is put back for the tests that
    // follow. The delegate must still hear of one cancel only, although the scheme changed twice.
    HVAppearance::setDark(dark);
    EXPECT_FALSE(sheet());
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(delegate->results, std::vector<bool>{false});
}

// The controls on their own, over a view of the test's, for a sheet of a scripted entry that
// only hears their actions.
class SheetControlsAloneTest : public SheetControlsTest {
protected:
    void SetUp() override
    {
        SheetControlsTest::SetUp();
        settings = YMake<ScriptedSettings>();
        // The sheet is made but never opened. It serves as the target of the controls' actions and
        // must exist before the controls, which take a pointer to it.
        owner = YMake<HVServerSettingsSheet>(settings.get(), false, false, nullptr);
        part = std::make_unique<HVServerSettingsSheetControls>(owner.get(), list());
        // The view has to be set before the first control is added, since that is where the
        // controls go.
        part->setView(view.get());
        form->addObject(header("Main", 0).get());
    }
    void TearDown() override
    {
        // The controls hold the sheet by a plain pointer, so they go first, then the sheet, and
        // only then what the base fixture set up.
        part = nullptr;
        owner = nullptr;
        SheetControlsTest::TearDown();
    }
    // Adds the control of a new item of the form (its index in the form its tag); answers the tag.
    int64_t add(const char* kind, const char* id)
    {
        YSmartPtr<YMutableDictionary> made = itemOf(kind, id);
        made->setObjectForKey(YStr("Title").get(), YStr("localizedTitle").get());
        // The number of items before the new one is added equals the index it will get. The header
        // is at 0, so the first control has tag 1.
        const int64_t tag = int64_t(form->count());
        made->setObjectForKey(YNumber::numberWithLongLong(tag).get(), YStr("__itemIndex__").get());
        form->addObject(made.get());
        part->addControlForItem(made.get(), settings.get());
        return tag;
    }
    // The form of the items added, as the sheet expands it.
    HVServerSettingsSheetForm expanded() const
    {
        HVServerSettingsSheetForm made(this);
        // Reads the same form that add() filled, so the index of an item in the expanded form
        // equals the tag of its control; showing an error sign depends on that match.
        made.reload(form.get(), settings.get());
        return made;
    }
    HVTextFieldWithErrorSign* signOf(int64_t tag) const
    {
        // Searches only the direct subviews. The sign of a path item sits one level deeper in its
        // container, so for such a tag the cast gives null.
        for (const YSmartPtr<HVView>& each : view->subviews())
            if (each->tag() == tag) return YCastPtr<HVTextFieldWithErrorSign>(each.get());
        return nullptr;
    }

    YSmartPtr<ScriptedSettings> settings;
    YSmartPtr<HVServerSettingsSheet> owner;
    std::unique_ptr<HVServerSettingsSheetControls> part;
    YSmartPtr<HVView> view = YMake<HVView>(YRect{0, 0, 400, 300});
    YSmartPtr<YMutableArray> form = YMutableArray::array();
};

TEST_F(SheetControlsAloneTest, EachKindIsPlacedWithItsLabelAndGapAndAnUnknownOneIsLoggedAndSkipped)
{
    struct Row {
        const char* kind;
        bool labelled;
        double gap;
    };
    // Check boxes stand 8 apart, everything else 12; the first keeps 12.
    const Row rows[] = {{"bool", false, 12},       {"bool", false, 8},  {"string", true, 12},
                        {"bool", false, 12},       {"hint", false, 12}, {"select", true, 12},
                        {"sectionHint", false, 12}};
    // The capture starts before the controls are added, because the message about the unknown type
    // is written while its item is handled.
    halvane::test::LogCapture log;
    for (const Row& row : rows)
        add(row.kind, row.kind);
    add("weird", "strange");
    EXPECT_TRUE(log.contains(HVServerSettingsSheet::kLogTag, kYLogLevelInfo,
                             "unknown model key: strange, type weird."));
    // Seven rows were added and then the unknown kind, so seven placements show that the unknown
    // one left no placement behind.
    ASSERT_EQ(part->placements().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].kind);
        const HVServerSettingsSheetControls::Placement& placement = part->placements()[i];
        EXPECT_EQ(placement.gap, rows[i].gap);
        EXPECT_EQ(bool(placement.label), rows[i].labelled);
        if (placement.label) EXPECT_EQ(utf8(placement.label->stringValue()), "Title:");
        EXPECT_EQ(placement.isHintBlock, std::string(rows[i].kind) == "sectionHint");
        EXPECT_EQ(placement.control->superview(), view.get());
    }
    // A rebuild removes every control and label and starts the gaps again.
    part->clear();
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(part->placements().empty());
    part->addControlForItem(itemOf("bool", "again").get(), settings.get());
    EXPECT_EQ(part->placements().front().gap, 12);
}

TEST_F(SheetControlsAloneTest, AnErrorSignShowsOnTheFieldsOfItsKeyOnlyUntilTheSignsAreForgotten)
{
    // Two items share the key "secret", so one call has to mark both. The braces evaluate the
    // calls from left to right, which gives the tags 1 to 4 in this order.
    const std::vector<int64_t> tags = {add("string", "host"), add("password", "secret"),
                                       add("privatekey", "secret"), add("int", "port")};
    HVServerSettingsSheetForm shown = expanded();
    part->showErrorSign(YStr("secret").get(), shown);
    // A null key and a key that no item has mark nothing, and neither takes away the signs already
    // shown.
    part->showErrorSign(nullptr, shown);
    part->showErrorSign(YStr("nothing").get(), shown);
    EXPECT_FALSE(signOf(tags[0])->isErrorSignShown());
    EXPECT_TRUE(signOf(tags[1])->isErrorSignShown());
    EXPECT_FALSE(signOf(tags[3])->isErrorSignShown());
    // The key file's line sits in its container with its own sign.
    HVTextFieldWithErrorSign* keyLine = nullptr;
    for (const YSmartPtr<HVView>& each : part->placements()[2].control->subviews())
        if (HVTextFieldWithErrorSign* found = YCastPtr<HVTextFieldWithErrorSign>(each.get())) keyLine = found;
    ASSERT_TRUE(keyLine);
    EXPECT_TRUE(keyLine->isErrorSignShown());
    part->hideErrorSigns();
    EXPECT_FALSE(signOf(tags[1])->isErrorSignShown());
    EXPECT_FALSE(keyLine->isErrorSignShown());
    // Forgotten (the form is being rebuilt), the shown fields are no longer marked.
    part->forgetSignsAndLists();
    part->showErrorSign(YStr("host").get(), shown);
    // The field is still in the view, but the controls no longer count it among those with a sign,
    // so the call passes it by.
    EXPECT_FALSE(signOf(tags[0])->isErrorSignShown());
}

TEST_F(SheetControlsAloneTest, HostPopUpsListTheHostsAndARefreshUnsetsAHostThatWent)
{
    YSmartPtr<HVPopUpButton> popUp = YMake<HVPopUpButton>(YRect{});
    // A uid that no host has answers row 0, so the caller selects "None".
    EXPECT_EQ(part->populateSSHTunnelsSelector(popUp.get(), YStr("gone").get()), 0);
    EXPECT_EQ(titles(popUp.get()), (std::vector<std::string>{"None", "", "Edit SSH Tunnels..."}));
    YSmartPtr<SSHServerSettings> first = addHost("one.example"), second = addHost("two.example");
    // Emptied first, so that the count of six below comes from one filling: "None" 0, separator 1,
    // the two hosts 2 and 3, separator 4, "Edit" 5.
    popUp->removeAllItems();
    EXPECT_EQ(part->populateSSHTunnelsSelector(popUp.get(), second->uid().get()), 3);
    EXPECT_EQ(popUp->numberOfItems(), 6);
    EXPECT_TRUE(popUp->isSeparatorItemAtIndex(4));
    EXPECT_EQ(titles(popUp.get()).back(), "Edit SSH Tunnels...");

    // What each row chooses: None nothing, a host its uid.
    YSmartPtr<YObject> value;
    bool stop = false;
    popUp->selectItemAtIndex(0);
    part->chooseHostRow(popUp.get(), true, &value, &stop);
    EXPECT_FALSE(value);
    EXPECT_FALSE(stop);
    popUp->selectItemAtIndex(3);
    part->chooseHostRow(popUp.get(), true, &value, &stop);
    EXPECT_TRUE(value && value->isEqual(second->uid().get()));
    EXPECT_FALSE(stop);

    // Without a shown pop-up a refresh changes nothing; with one, a host that went is unset.
    settings->setValueForKey(second->uid().get(), YStr("ssh.tunnelUID").get());
    settings->setValueForKey(YStr("gone-gateway").get(), YStr("rdpTsg.UID").get());
    part->refreshHostSelectors(settings.get());
    // The gateway is in no list, yet its uid stays: a refresh touches a setting only when the
    // pop-up for it has been made.
    EXPECT_TRUE(settings->valueForKey(YStr("rdpTsg.UID").get()));
    add("sshServer", "ssh.tunnelUID");
    add("rdGatewayUID", "rdpTsg.UID");
    EXPECT_EQ(part->sshTunnelsSelector()->indexOfSelectedItem(), 3);
    list()->removeSSHServer(first->uid().get());
    halvane::test::LogCapture log;
    part->refreshHostSelectors(settings.get());
    // With the first host gone the second moves up from row 3 to row 2. The selection follows the
    // uid, not the row number, and the setting stays as it was.
    EXPECT_EQ(part->sshTunnelsSelector()->indexOfSelectedItem(), 2);
    EXPECT_EQ(utf8(settings->stringForKey(YStr("ssh.tunnelUID").get()).get()), utf8(second->uid().get()));
    EXPECT_FALSE(settings->valueForKey(YStr("rdpTsg.UID").get()));
    EXPECT_TRUE(log.contains(HVServerSettingsSheet::kLogTag, kYLogLevelDebug,
                             "selected RD gateway was removed, alter settings."));
    list()->removeSSHServer(second->uid().get());
    part->refreshHostSelectors(settings.get());
    EXPECT_EQ(part->sshTunnelsSelector()->indexOfSelectedItem(), 0);
    EXPECT_FALSE(settings->valueForKey(YStr("ssh.tunnelUID").get()));
}

} // namespace
