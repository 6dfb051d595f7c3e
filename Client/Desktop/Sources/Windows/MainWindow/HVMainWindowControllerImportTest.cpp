// The main window's file panels, answered by a recording platform panel: their titles,
// messages, options and types; connection files imported in the panel's order with their log
// lines, capitals too, nothing on cancel; a recording played only for exactly one file; the
// twin folder; and computers exported to a folder and imported into an empty data folder.

#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sys/stat.h>

using namespace halvane::test;
using namespace halvane::test::mainwindow;

namespace {

// Records every call as "name=value" and answers with the paths the test set.
class MainWindowRecordingPanel : public YPlatformFilePanel {
public:
    void setTitle(const YString* title) override { record("title", utf8(title)); }
    void setMessage(const YString* message) override { record("message", utf8(message)); }
    void setPrompt(const YString* prompt) override { record("prompt", utf8(prompt)); }
    void setDirectory(const YString* path) override { record("directory", utf8(path)); }
    void setNameFieldValue(const YString* name) override { record("name", utf8(name)); }
    // Joins the types into one entry, so a test checks both their number and their order: RDP and
    // VNCLOC become "types=RDP,VNCLOC". A null array is recorded as "types=".
    void setAllowedFileTypes(const YArray* extensions) override
    {
        std::string joined;
        for (uint64_t i = 0; extensions && i < extensions->count(); ++i)
            joined += (i ? "," : "") + utf8(YCastPtr<YString>(extensions->objectAtIndex(i)));
        record("types", joined);
    }
    void setAllowsOtherFileTypes(bool allows) override { flag("allowsOther", allows); }
    void setCanChooseFiles(bool can) override { flag("files", can); }
    void setCanChooseDirectories(bool can) override { flag("folders", can); }
    void setAllowsMultipleSelection(bool allows) override { flag("multiple", allows); }
    void setShowsHiddenFiles(bool shows) override { flag("hidden", shows); }
    void setCanCreateDirectories(bool can) override { flag("createFolders", can); }
    void setTreatsPackagesAsDirectories(bool treats) override { flag("packages", treats); }
    // The tests drive the sheet through begin; a panel run modally would be cancelled at once.
    int32_t runModal() override { return kCancelCode; }
    // Keeps the completion and returns without calling it, so the sheet stays open until the test
    // plays the user with answer().
    void begin(bool asSheet, Completion* done) override
    {
        record("begin", asSheet ? "sheet" : "free");
        completion = done;
    }
    YSmartPtr<YArray> chosenPaths() const override { return chosen; }
    // Compares the whole "name=value" text, so "hidden=1" does not match a recorded "hidden=0".
    // The order of the calls is not checked.
    bool has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<std::string> calls;
    // Set by answer() before it performs the completion; chosenPaths hands it out from then on.
    YSmartPtr<YArray> chosen;
    YSmartPtr<Completion> completion;

private:
    void record(const char* name, const std::string& value) { calls.push_back(std::string(name) + "=" + value); }
    // Flags are recorded as 1 or 0, the form the expectations use.
    void flag(const char* name, bool value) { record(name, value ? "1" : "0"); }
};

// The panel made last. It is a global because the factory is given a plain function, which cannot
// carry the test object along.
YSmartPtr<MainWindowRecordingPanel> gMainWindowPanel;

// Runs for every panel the controller opens and puts a new recorder in place, so calls starts out
// empty and expectations see just the latest panel.
YObject* MainWindowMakeRecordedPanel()
{
    gMainWindowPanel = YMake<MainWindowRecordingPanel>();
    return new YOpenPanel(gMainWindowPanel.get());
}

class MainWindowImportTest : public MainWindowTest {
protected:
    // HOME has to be set once the base SetUp is done, as a null would not make a std::string. Two
    // tests call SetUp again halfway through; mkdir then finds the folder in place, and the files
    // exported into it are still needed.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        gMainWindowPanel = nullptr;
        YClassFactory::sharedFactory()->registerClass(YOpenPanel::kClassName, &MainWindowMakeRecordedPanel);
        folder_ = std::string(getenv("HOME")) + "/import";
        mkdir(folder_.c_str(), 0700);
    }
    // Answers the panel shown last: OK with the paths, or cancel without.
    void answer(const std::vector<std::string>& paths, bool ok = true)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. It stops a missing
        // panel or completion from being used below.
        ASSERT_TRUE(gMainWindowPanel && gMainWindowPanel->completion);
        YSmartPtr<YMutableArray> chosen = YMutableArray::array();
        for (const std::string& path : paths) chosen->addObject(text(path).get());
        // The paths have to be in place before perform, which runs the controller's handler before
        // it returns. That is why tests can check the list and the alerts right after answer().
        gMainWindowPanel->chosen = chosen;
        gMainWindowPanel->completion->perform(ok ? YPlatformFilePanel::kOKCode : YPlatformFilePanel::kCancelCode);
    }
    // Fixtures made by Python: ".rdp" lines of key, type and value, a ".vncloc" property list.
    void writeFixtures()
    {
        // The files differ on purpose of the checks: office.rdp has a port and a user, LAB.RDP a
        // capital extension and neither of them. huge.rdp begins with a well-formed address line,
        // so its 2097152 bytes of filler are what set it apart.
        const std::string script =
            "import plistlib, sys\n"
            "d = sys.argv[1]\n"
            "open(d + '/office.rdp', 'w').write('full address:s:127.0.0.1:3390\\r\\nusername:s:alice\\r\\n')\n"
            "open(d + '/LAB.RDP', 'w').write('full address:s:127.0.0.2\\r\\n')\n"
            "open(d + '/mac.vncloc', 'wb').write(plistlib.dumps({'URL': 'vnc://127.0.0.3:5901'}))\n"
            "open(d + '/huge.rdp', 'w').write('full address:s:127.0.0.4\\r\\n' + 'x' * (2 * 1024 * 1024))\n";
        // The stream is a temporary, closed at the end of this statement, so the script is fully
        // on disk before Python starts.
        std::ofstream(folder_ + "/make.py") << script;
        ASSERT_EQ(std::system(("python3 '" + folder_ + "/make.py' '" + folder_ + "'").c_str()), 0);
    }
    std::string folder_;
};

// Opens the four panels one after the other and compares what each recorded. Every one is
// cancelled before the next, and no files are needed since nothing is chosen.
TEST_F(MainWindowImportTest, TheFourPanelsCarryTheirTitlesMessagesOptionsAndTypes)
{
    controller_->importComputers();
    ASSERT_TRUE(gMainWindowPanel);
    for (const char* call : {"folders=1", "files=0", "title=Import Halvane computers",
                             "message=Please select the folder with exported Halvane computers", "hidden=1", "begin=sheet"})
        EXPECT_TRUE(gMainWindowPanel->has(call)) << call;
    // No twin installation here: the panel's own folder.
    for (const std::string& call : gMainWindowPanel->calls) EXPECT_NE(call.rfind("directory=", 0), 0u) << call;
    // Each panel is cancelled, as a person would close it: one left open keeps its completion.
    answer({}, false);

    // Opening this panel replaces the recorder, so a match below cannot come from the import panel
    // before it.
    controller_->exportComputers();
    for (const char* call : {"folders=1", "title=Export Halvane computers",
                             "message=Please select folder to write exported Halvane computers", "createFolders=1",
                             "prompt=Choose", "begin=sheet"})
        EXPECT_TRUE(gMainWindowPanel->has(call)) << call;
    answer({}, false);

    controller_->importConnectionFiles();
    for (const char* call : {"files=1", "folders=0", "title=Import RDP or VNCLOC files", "types=RDP,VNCLOC", "multiple=1",
                             "hidden=1", "begin=sheet"})
        EXPECT_TRUE(gMainWindowPanel->has(call)) << call;
    YSmartPtr<YSystemDirectories> folders = YSystemDirectories::instance();
    ASSERT_TRUE(folders);
    // The expected folder is asked for at run time, as it depends on the environment the test runs
    // in.
    EXPECT_TRUE(gMainWindowPanel->has("directory=" + utf8(folders->documentsDirectory())));
    answer({}, false);

    controller_->openRecording();
    for (const char* call : {"files=1", "title=Open recording file", "types=HVREC", "multiple=0", "hidden=0", "begin=sheet"})
        EXPECT_TRUE(gMainWindowPanel->has(call)) << call;
    answer({}, false);
}

// Covers a cancel, three good files and four bad ones in turn, comparing each count with the one
// taken at the start.
TEST_F(MainWindowImportTest, ConnectionFilesAreImportedInOrderCapitalsAlikeAndCancelStartsNothing)
{
    writeFixtures();
    const uint64_t before = list()->serverCount();
    controller_->importConnectionFiles();
    answer({}, false);
    EXPECT_EQ(list()->serverCount(), before);

    // Capturing starts after the cancelled panel, so the lines found belong to the import that
    // follows.
    LogCapture log;
    controller_->importConnectionFiles();
    answer({folder_ + "/office.rdp", folder_ + "/LAB.RDP", folder_ + "/mac.vncloc"});
    for (const char* name : {"office.rdp", "LAB.RDP", "mac.vncloc"})
        EXPECT_TRUE(log.contains("MainWndCtrl", kYLogLevelDebug, ("importing: " + folder_ + "/" + name + ".").c_str())) << name;
    EXPECT_TRUE(log.contains("MainWndCtrl", kYLogLevelDebug, "imported 3 servers."));
    EXPECT_EQ(list()->serverCount(), before + 3);
    // LAB.RDP holds nothing but an address, so the name "LAB" comes from the file name without its
    // extension.
    EXPECT_TRUE(list()->storedServerWithName(YStr("LAB").get()));

    // A 2 MiB file, one that cannot be read and one of another type: none comes in, nothing
    // stored goes.
    mkdir((folder_ + "/folder.rdp").c_str(), 0700);
    // A capture of its own for the second import, so its "imported 0 servers." is looked for among
    // the new lines.
    LogCapture bad;
    controller_->importConnectionFiles();
    // The recording panel does not filter by type, so make.py gets past the allowed types and has
    // to be turned down by the import itself.
    answer({folder_ + "/huge.rdp", folder_ + "/folder.rdp", folder_ + "/missing.rdp", folder_ + "/make.py"});
    EXPECT_TRUE(bad.contains("MainWndCtrl", kYLogLevelDebug, "imported 0 servers."));
    EXPECT_EQ(list()->serverCount(), before + 3);
}

TEST_F(MainWindowImportTest, ARecordingIsPlayedOnlyForExactlyOneFile)
{
    const std::string recording = folder_ + "/session.hvrec";
    std::ofstream(recording) << "not really a recording";
    // No file, answered as a cancel, and two files, answered with OK: neither may open a
    // connection. The second case shows that the number of paths decides, not the button.
    for (const std::vector<std::string>& paths : std::vector<std::vector<std::string>>{{}, {recording, recording}}) {
        controller_->openRecording();
        answer(paths, !paths.empty());
        EXPECT_EQ(dispatcher_->connections()->count(), 0u) << paths.size();
    }
    controller_->openRecording();
    answer({recording});
    // The connection is counted although the file holds no real recording; the test is about the
    // player being started, not about playback.
    EXPECT_EQ(dispatcher_->connections()->count(), 1u);
}

// Takes entries through a full round: export, a restart on an empty data folder, import, and a
// second import over the first. It checks names, UIDs and ports on the way.
TEST_F(MainWindowImportTest, ExportedComputersComeBackAloneIntoAnEmptyDataFolderWithoutSecrets)
{
    YSmartPtr<HVNetScanner> office = group("Office");
    // One entry lies in a group and the other outside, so the export has to find both kinds.
    YSmartPtr<HVCommonSettings> desk = storedEntry("Design Mac", {office->uid().get()});
    YSmartPtr<HVCommonSettings> lab = storedEntry("Lab Linux");
    // A password kept in the keychain, and a setting of the entry.
    YSmartPtr<HVCommonSettings> copy = HVCommonSettingsCopyOf(desk.get());
    copy->setValueForKey(YStr("S3cret-Pa55").get(), YStr("vncPassword").get());
    YCastPtr<RFBServerSettings>(copy.get())->setNeedStoreAuth(true);
    // 5902 differs from the usual VNC port 5900, so a port lost on the way could not pass for a
    // default.
    copy->setValueForKey(YNumber::numberWithInt(5902).get(), YStr("port").get());
    list()->saveServer(copy);
    const std::string out = folder_ + "/out";
    mkdir(out.c_str(), 0700);
    controller_->exportComputers();
    answer({out});
    // Named after the entries, and the sheet says how many went where.
    EXPECT_EQ(commandOutput("ls '" + out + "'"), "Design Mac.hvserver\nLab Linux.hvserver\n");
    // A single alert also shows that a successful export raises nothing besides its result.
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts().back().message, "Exported 2 computers");
    EXPECT_EQ(fake_->alerts().back().informative,
              "They are in \"" + out + "\", one \".hvserver\" file each, named after the computer.");
    // No secret in any exported byte.
    EXPECT_EQ(commandOutput("grep -rl 'S3cret-Pa55' '" + out + "' | wc -l"), "0\n");
    // The files are binary property lists that Python reads.
    EXPECT_EQ(commandOutput("python3 -c \"import plistlib,glob;print(sorted(plistlib.load(open(f,'rb'))['name'] for f in glob.glob('" +
                            out + "/*.hvserver')))\""),
              "['Design Mac', 'Lab Linux']\n");

    // Into an empty data folder: the same entries, names and settings.
    struct Seen {
        std::string uid, name;
        int64_t port;
    };
    // Plain strings and numbers are kept, since the list they come from is torn down before they
    // are compared.
    std::vector<Seen> exported;
    for (const auto& entry : {desk, lab}) {
        // Read back from the list by UID, because the port was set on a copy and not on desk
        // itself.
        YSmartPtr<HVCommonSettings> now = list()->storedServerWithUID(entry->serverUid());
        exported.push_back({utf8(now->serverUid()), utf8(now->name()), YCastPtr<RFBServerSettings>(now.get())->port()});
    }
    TearDown();
    // The variable is changed between TearDown and SetUp, so the new setup starts with the other
    // data folder.
    setenv("XDG_DATA_HOME", (folder_ + "/fresh").c_str(), 1);
    SetUp();
    // Without an empty list here, finding the entries later would not prove that the import
    // brought them.
    EXPECT_EQ(list()->serverCount(), 0u);
    controller_->importComputers();
    answer({out});
    ASSERT_EQ(list()->serverCount(), 2u);
    ASSERT_FALSE(fake_->alerts().empty());
    EXPECT_EQ(fake_->alerts().back().message, "Imported 2 computers");
    // With entries added and none refused, showImportResult has nothing to explain and leaves the
    // text empty.
    EXPECT_EQ(fake_->alerts().back().informative, "");
    for (const Seen& seen : exported) {
        // The UIDs survive because the empty list held none of them, so the import had no reason
        // to make new ones.
        YSmartPtr<HVCommonSettings> back = list()->storedServerWithUID(text(seen.uid));
        ASSERT_TRUE(back) << seen.name;
        EXPECT_EQ(utf8(back->name()), seen.name);
        EXPECT_EQ(YCastPtr<RFBServerSettings>(back.get())->port(), seen.port);
    }
    // Imported again: new entries with fresh UIDs and names of their own; nothing stored goes.
    controller_->importComputers();
    answer({out});
    // The two entries from the first import stay and the second adds two: 2 + 2 = 4.
    ASSERT_EQ(list()->serverCount(), 4u);
    // Either number is accepted, so the test does not depend on where the numbering of repeated
    // names begins.
    EXPECT_TRUE(list()->storedServerWithName(YStr("Design Mac 2").get()) || list()->storedServerWithName(YStr("Design Mac 1").get()));
}

// Puts one good entry among files that fail in different ways, then checks the messages for
// folders that give nothing.
TEST_F(MainWindowImportTest, AFolderWithGarbageBringsInOnlyTheGoodEntriesAndNamesTheRest)
{
    YSmartPtr<HVCommonSettings> good = storedEntry("Good One");
    const std::string out = folder_ + "/mixed";
    mkdir(out.c_str(), 0700);
    // Called directly, without a panel and without asking for the error text; it returns 1 for the
    // one stored entry.
    ASSERT_EQ(controller_->exportComputersToFolder(text(out)), 1);
    // Begins like a binary property list, so a look at the first bytes alone would take it for
    // one.
    std::ofstream(out + "/garbage.hvserver") << "bplist00 but then nothing sensible";
    std::ofstream(out + "/empty.hvserver");
    // Lacks the suffix, so it is not read at all and must not turn up among the refused names.
    std::ofstream(out + "/notes.txt") << "ignored";
    // Passes the check of the name, but is no regular file and is refused when it is read.
    mkdir((out + "/folder.hvserver").c_str(), 0700);
    // A property list, but a list of numbers rather than a computer.
    ASSERT_EQ(std::system(("python3 -c \"import plistlib; open('" + out +
                           "/numbers.hvserver', 'wb').write(plistlib.dumps([1, 2], fmt=plistlib.FMT_BINARY))\"")
                              .c_str()),
              0);
    TearDown();
    setenv("XDG_DATA_HOME", (folder_ + "/fresh2").c_str(), 1);
    SetUp();
    controller_->importComputers();
    answer({out});
    EXPECT_EQ(list()->serverCount(), 1u);
    // Finding the same UID shows that the good file was the one taken in.
    EXPECT_TRUE(list()->storedServerWithUID(good->serverUid()));
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts().back().message, "Imported 1 computer");
    // The names come in sorted order whatever the order of their creation, which lets the whole
    // text be compared.
    EXPECT_EQ(fake_->alerts().back().informative,
              "Not imported, as they hold no computer: empty.hvserver, folder.hvserver, garbage.hvserver, "
              "numbers.hvserver.");

    // Nothing to import, a folder that is not one, and an export there: each sheet says so.
    struct Case {
        // Opens the panel and answers it, so each case goes the full way from panel to alert. The
        // lambdas refer to the local paths, which live until the test ends.
        std::function<void()> run;
        std::string message, informative;
    };
    const std::string empty = folder_ + "/empty";
    mkdir(empty.c_str(), 0700);
    // Not created, so it stands for a path that is no folder. The export still reports "Not a
    // directory", its one error for that.
    const std::string nowhere = folder_ + "/nowhere";
    const std::vector<Case> cases = {
        {[&] { controller_->importComputers(); answer({empty}); }, "No computers were imported",
         "\"" + empty + "\" holds no exported computers (files ending in \".hvserver\")."},
        {[&] { controller_->importComputers(); answer({nowhere}); }, "No computers were imported",
         "\"" + nowhere + "\" is not a folder that can be read."},
        {[&] { controller_->exportComputers(); answer({nowhere}); }, "The computers could not be exported",
         "\"" + nowhere + "\": Not a directory"},
    };
    for (const Case& row : cases) {
        // Alerts pile up over the cases, so each case is held to exactly one more than before.
        const size_t before = fake_->alerts().size();
        row.run();
        ASSERT_EQ(fake_->alerts().size(), before + 1) << row.message;
        EXPECT_EQ(fake_->alerts().back().message, row.message);
        EXPECT_EQ(fake_->alerts().back().informative, row.informative);
    }
    // None of the three cases may change the list, which still holds the one good entry.
    EXPECT_EQ(list()->serverCount(), 1u);
}

} // namespace
