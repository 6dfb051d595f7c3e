// The open and save panels over a recording platform panel: what reaches the platform, the
// options, and the answers of modal runs and of started panels.

#include "ZoduDideruz/AppServices/YOpenPanel.h"
#include "ZoduDideruz/AppServices/YSavePanel.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/YOpenSavePanelTestSupport.h"
#include "ZoduDideruz/AppServices/YPlatformFilePanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using appservices::test::str;
using appservices::test::utf8;

// Null becomes "<every>", because the platform takes a null type list as every type; an empty
// array becomes "", so the two stay distinct in the record. Two strings "png" and "jpg" give
// "png,jpg".
std::string joined(const YArray* strings)
{
    if (!strings) return "<every>";
    std::string text;
    for (uint64_t i = 0; i < strings->count(); ++i)
        text += (i ? "," : "") + utf8(strings->objectAtIndexAs<YString>(i).get());
    return text;
}

// Records every call as "name=value" and answers what the test sets.
class RecordingFilePanel : public YPlatformFilePanel {
public:
    void setTitle(const YString* title) override { record("title", utf8(title)); }
    void setMessage(const YString* message) override { record("message", utf8(message)); }
    void setPrompt(const YString* prompt) override { record("prompt", utf8(prompt)); }
    void setDirectory(const YString* path) override { record("directory", utf8(path)); }
    void setNameFieldValue(const YString* name) override { record("name", utf8(name)); }
    void setAllowedFileTypes(const YArray* extensions) override { record("allowedFileTypes", joined(extensions)); }
    void setAllowsOtherFileTypes(bool allows) override { recordFlag("allowsOtherFileTypes", allows); }
    void setCanChooseFiles(bool can) override { recordFlag("canChooseFiles", can); }
    void setCanChooseDirectories(bool can) override { recordFlag("canChooseDirectories", can); }
    void setAllowsMultipleSelection(bool allows) override { recordFlag("allowsMultipleSelection", allows); }
    void setShowsHiddenFiles(bool shows) override { recordFlag("showsHiddenFiles", shows); }
    void setCanCreateDirectories(bool can) override { recordFlag("canCreateDirectories", can); }
    void setTreatsPackagesAsDirectories(bool treats) override { recordFlag("treatsPackagesAsDirectories", treats); }
    int32_t runModal() override
    {
        // Without a value the entry reads "runModal=", with the equals sign kept.
        record("runModal", "");
        return answer;
    }
    void begin(bool asSheet, Completion* done) override
    {
        record("begin", asSheet ? "sheet" : "free");
        // The completion is only stored here. The test chooses the moment of the answer by calling
        // complete, as a user closing the dialog would.
        completion = done;
    }
    YSmartPtr<YArray> chosenPaths() const override { return chosen; }

    // Plays the platform delivering its answer. The completion is not cleared afterwards, so a
    // test can deliver a second answer on purpose.
    void complete(int32_t code) const
    {
        if (completion) completion->perform(code);
    }
    std::string last() const { return calls.empty() ? std::string() : calls.back(); }

    std::vector<std::string> calls;
    // A modal run counts as cancelled unless the test sets another answer.
    int32_t answer = kCancelCode;
    YSmartPtr<YArray> chosen;
    YSmartPtr<Completion> completion;

private:
    void record(const char* name, const std::string& value) { calls.push_back(std::string(name) + "=" + value); }
    // Flags are written as digits, so setCanChooseFiles(false) is recorded as "canChooseFiles=0".
    void recordFlag(const char* name, bool value) { record(name, std::string(value ? "1" : "0")); }
};

// The recording panel and the panel over it that the factory made last, and whether that panel
// has gone.
YSmartPtr<RecordingFilePanel> gRecorder;
bool gPanelDestroyed = false;

// Behaves as the given panel class and reports its own end. The flag is shared by both
// instantiations, so it says something clear only while a single tracked panel is in play.
template <class Panel> class TrackedPanel : public Panel {
public:
    explicit TrackedPanel(YPlatformFilePanel* platform) : Panel(platform) {}
    ~TrackedPanel() override { gPanelDestroyed = true; }
};

template <class Panel> YObject* makeRecordedPanel()
{
    // Each new panel gets a fresh recorder, which replaces the previous one in gRecorder. Answers
    // and chosen paths must therefore be set after the panel is made, not before.
    gRecorder = YMake<RecordingFilePanel>();
    gPanelDestroyed = false;
    // The panel's constructor may already call the recorder, so its record need not be empty when
    // the test receives the panel.
    return new TrackedPanel<Panel>(gRecorder.get());
}

YSmartPtr<YClassFactory> recordingFactory()
{
    // Registration goes into a private factory, which leaves the shared one without panel classes
    // for the tests that ask it for one.
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerClass(YOpenPanel::kClassName, &makeRecordedPanel<YOpenPanel>);
    factory->registerClass(YSavePanel::kClassName, &makeRecordedPanel<YSavePanel>);
    return factory;
}

// Gives either kind through the base type, so one test body can cover both. The new smart pointer
// takes its own reference before the temporary one is released at the end of the statement.
YSmartPtr<YOpenSavePanel> newPanel(YClassFactory* factory, bool open)
{
    if (open) return YSmartPtr<YOpenSavePanel>(YOpenPanel::openPanel(factory).get());
    return YSmartPtr<YOpenSavePanel>(YSavePanel::savePanel(factory).get());
}

using Listener = appservices::test::PanelCompletionListener;

TEST(YOpenSavePanel, NoPanelWithoutAnImplementationTheRecordingOneWithIt)
{
    // No factory is given, so the shared one is asked; nothing is registered there in this program
    // and the result is null.
    EXPECT_FALSE(YOpenPanel::openPanel());
    EXPECT_FALSE(YSavePanel::savePanel());

    YSmartPtr<YClassFactory> factory = recordingFactory();
    YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel(factory.get());
    ASSERT_TRUE(open);
    EXPECT_TRUE(YCastPtr<YOpenSavePanel>(open.get()));
    // These three calls come from the open panel's constructor, in its order.
    EXPECT_EQ(gRecorder->calls,
              (std::vector<std::string>{"allowsOtherFileTypes=1", "canChooseFiles=1", "canChooseDirectories=1"}));
    YSmartPtr<YSavePanel> save = YSavePanel::savePanel(factory.get());
    ASSERT_TRUE(save);
    EXPECT_TRUE(YCastPtr<YOpenSavePanel>(save.get()));
    EXPECT_FALSE(YCastPtr<YOpenPanel>(save.get()));
    // Making the save panel replaced gRecorder, so the open panel's entries are gone from this
    // list. A save panel sets just the one flag.
    EXPECT_EQ(gRecorder->calls, std::vector<std::string>{"allowsOtherFileTypes=1"});
}

TEST(YOpenSavePanel, TextsFolderNameAndTypesReachThePlatformAndNullChangesNothing)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        halvane::test::LogCapture log;
        YSmartPtr<YOpenSavePanel> panel = newPanel(factory.get(), open);
        // Drops the constructor's flags, which differ between the two kinds, so that one expected
        // list fits both.
        gRecorder->calls.clear();
        panel->setTitle(str("Export"));
        panel->setMessage(str("Choose a place"));
        panel->setInitialDirectory(str("/home/u/Docs Ü"));
        panel->setInitialFilename(str("shot.png"));
        panel->setAllowedFileTypes(YArray::arrayWithObjects({str("png").get(), str("jpg").get()}).get());
        // The lone "*" is turned into null and recorded as "<every>"; in the next call "*" is one
        // of two entries and arrives unchanged as "*,png".
        panel->setAllowedFileTypes(YArray::arrayWithObject(str("*").get()).get());
        panel->setAllowedFileTypes(YArray::arrayWithObjects({str("*").get(), str("png").get()}).get());
        // From here to setOptions no call may add an entry: five setters get null, the mixed array
        // is refused for its number, and null options are ignored. The expected list therefore
        // ends with the third type list.
        panel->setTitle(nullptr);
        panel->setMessage(nullptr);
        panel->setInitialDirectory(nullptr);
        panel->setInitialFilename(nullptr);
        panel->setAllowedFileTypes(nullptr);
        panel->setAllowedFileTypes(YArray::arrayWithObjects({str("png").get(), YNumber::numberWithInt(3).get()}).get());
        panel->setOptions(nullptr);
        EXPECT_EQ(gRecorder->calls, (std::vector<std::string>{"title=Export", "message=Choose a place",
                                                              "directory=/home/u/Docs Ü", "name=shot.png",
                                                              "allowedFileTypes=png,jpg", "allowedFileTypes=<every>",
                                                              "allowedFileTypes=*,png"}));
        // The tag given to the base constructor tells the two kinds apart in the log. Level 3
        // matches the messages logged as debug, and level 1 the warning about the refused array.
        const char* tag = open ? "YOpenPanel" : "YSavePanel";
        EXPECT_TRUE(log.contains(tag, 3, "setting initial directory to /home/u/Docs Ü."));
        EXPECT_TRUE(log.contains(tag, 3, "setting initial filename to shot.png."));
        EXPECT_TRUE(log.contains(tag, 3, "setting allowed filetypes to "));
        EXPECT_TRUE(log.contains(tag, 1, "no string; ignored."));
    }
}

TEST(YOpenSavePanel, OptionsApplyInTheDictionarysOrderAndValuesOfAnotherTypeAreIgnored)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    options->setObjectForKey(YNumber::numberTrue().get(), str("showHiddenFiles").get());
    options->setObjectForKey(YNumber::numberFalse().get(), str("canCreateDirectories").get());
    // A plain integer serves as a flag as well: 1 has the boolean value true and is recorded as
    // "treatsPackagesAsDirectories=1".
    options->setObjectForKey(YNumber::numberWithInt(1).get(), str("treatPackagesAsDirectories").get());
    options->setObjectForKey(str("Save here").get(), str("prompt").get());
    // Known flag keys with strings as values: they must neither reach the platform nor change how
    // the panel is shown.
    options->setObjectForKey(str("yes").get(), str("showModal").get());
    options->setObjectForKey(str("no").get(), str("showAsSheet").get());
    options->setObjectForKey(YNumber::numberTrue().get(), str("unknownKey").get());
    std::vector<std::string> expected;
    // The expected calls are collected by walking the same dictionary with the same kind of
    // enumerator that setOptions uses. A list written out in insertion order would tie the test to
    // an order the dictionary need not keep. Keys that should have no effect add nothing here.
    YSmartPtr<YDictionaryEnumerator> keys = options->keyEnumerator();
    while (YSmartPtr<YObject> key = keys->nextObject()) {
        std::string name = utf8(YCastPtr<YString>(key.get()));
        if (name == "showHiddenFiles") expected.push_back("showsHiddenFiles=1");
        if (name == "canCreateDirectories") expected.push_back("canCreateDirectories=0");
        if (name == "treatPackagesAsDirectories") expected.push_back("treatsPackagesAsDirectories=1");
        if (name == "prompt") expected.push_back("prompt=Save here");
    }
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        YSmartPtr<YOpenSavePanel> panel = newPanel(factory.get(), open);
        gRecorder->calls.clear();
        panel->setOptions(options.get());
        EXPECT_EQ(gRecorder->calls, expected);
        // The base class has only a protected asynchronous(), so the question has to be put to the
        // concrete panel type.
        bool asynchronous = open ? YCastPtr<YOpenPanel>(panel.get())->isAsynchronous()
                                 : YCastPtr<YSavePanel>(panel.get())->isAsynchronous();
        // The string "yes" under "showModal" was ignored, so the default of a panel meant for
        // begin still holds.
        EXPECT_TRUE(asynchronous);

        // A prompt that is no string, the flags as numbers.
        YSmartPtr<YDictionary> flags = YDictionary::dictionaryWithObjectsAndKeys(
            YNumber::numberTrue().get(), str("showModal").get(), YNumber::numberWithInt(7).get(), str("prompt").get(),
            nullptr);
        gRecorder->calls.clear();
        panel->setOptions(flags.get());
        // "showModal" is stored in the panel itself, and the number 7 is no text for "prompt", so
        // the platform hears of neither.
        EXPECT_TRUE(gRecorder->calls.empty());
        asynchronous = open ? YCastPtr<YOpenPanel>(panel.get())->isAsynchronous()
                            : YCastPtr<YSavePanel>(panel.get())->isAsynchronous();
        // This time "showModal" was a number, so the panel now reports that it is meant for a
        // modal run.
        EXPECT_FALSE(asynchronous);
    }
}

TEST(YOpenSavePanel, ChoosingFoldersOrFilesAndMultipleSelection)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel(factory.get());
    gRecorder->calls.clear();
    // Each of these two calls sets both flags, folders first: true records 1 then 0, false records
    // 0 then 1. With the multiple selection that makes five entries.
    panel->setChoosesDirectories(true);
    panel->setChoosesDirectories(false);
    panel->setAllowsMultipleSelection(true);
    EXPECT_EQ(gRecorder->calls,
              (std::vector<std::string>{"canChooseDirectories=1", "canChooseFiles=0", "canChooseDirectories=0",
                                        "canChooseFiles=1", "allowsMultipleSelection=1"}));
}

TEST(YOpenSavePanel, ModalRunsGiveThePathsOnOKAndNullOtherwise)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    YSmartPtr<YArray> chosen = YArray::arrayWithObjects({str("/b/second").get(), str("/a/first").get()});
    // Only 1 is OK. The values 0, -1 and 1000 check that any other code is treated as a cancel,
    // not just the cancel code itself.
    for (int32_t answer : {1, 0, -1, 1000}) {
        SCOPED_TRACE(answer);
        YSmartPtr<YOpenPanel> open = YOpenPanel::openPanel(factory.get());
        // Set after openPanel, which has just put this panel's own recorder into gRecorder.
        gRecorder->answer = answer;
        gRecorder->chosen = chosen;
        YSmartPtr<YArray> paths = open->runModal();
        EXPECT_EQ(gRecorder->last(), "runModal=");
        if (answer == 1) {
            ASSERT_TRUE(paths);
            // The caller gets a new array, not the one the platform holds.
            EXPECT_NE(paths.get(), chosen.get());
            // The paths were set in an order that is not alphabetical, so sorting them anywhere on
            // the way would show.
            EXPECT_EQ(joined(paths.get()), "/b/second,/a/first");
        } else {
            EXPECT_FALSE(paths);
        }

        YSmartPtr<YSavePanel> save = YSavePanel::savePanel(factory.get());
        gRecorder->answer = answer;
        // The path is present for the cancelling codes too, so a null result proves that the code
        // was looked at and not merely that nothing was chosen.
        gRecorder->chosen = YArray::arrayWithObject(str("/x/shot 1.png").get());
        YSmartPtr<YString> path = save->runModal();
        EXPECT_EQ(utf8(path.get()), answer == 1 ? "/x/shot 1.png" : "<none>");
    }
}

TEST(YOpenSavePanel, AStartedPanelLivesUntilItsCompletionFiresOnce)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "cancel");
        halvane::test::LogCapture log;
        YSmartPtr<Listener> listener = YMake<Listener>();
        YSmartPtr<YOpenPanel> panel = YOpenPanel::openPanel(factory.get());
        // Holds this round's recorder directly, so the checks below do not depend on what
        // gRecorder points to.
        YSmartPtr<RecordingFilePanel> recorder = gRecorder;
        panel->didComplete.add(listener.get(), &Listener::completed);
        panel->begin();
        // The second start finds pending_ set and returns, which is why "begin=sheet" is counted
        // exactly once below.
        panel->begin();
        // Gives up the test's reference. Only the one the panel took on itself in begin keeps it
        // alive now, so the flag must still be false.
        panel = nullptr;
        EXPECT_FALSE(gPanelDestroyed);
        // No options were set, so this also checks that a sheet is the default.
        EXPECT_EQ(recorder->last(), "begin=sheet");
        EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "begin=sheet"), 1);
        EXPECT_TRUE(log.contains("YOpenPanel", 3, "starting sheet."));

        // The paths are set after the start and also for the cancelled round: they are read when
        // the answer arrives, and a cancel must deliver null in spite of them.
        recorder->chosen = YArray::arrayWithObjects({str("/one").get(), str("/two").get(), str("/three").get()});
        recorder->complete(ok ? 1 : 0);
        // Waits for two things, the listener's call and the end of the panel. The panel goes only
        // after the queued completionDelivered has run, so the main thread's loop has to turn
        // before the flag can become true.
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->calls >= 1 && gPanelDestroyed; }));
        EXPECT_EQ(listener->calls, 1);
        if (ok)
            EXPECT_EQ(joined(YCastPtr<YArray>(listener->result.get())), "/one,/two,/three");
        else
            EXPECT_FALSE(listener->result);
        EXPECT_TRUE(log.contains("YOpenPanel", 3, ok ? "completed with code 1." : "completed with code 0."));
    }
}

TEST(YOpenSavePanel, ASecondAnswerOfThePlatformIsNotDelivered)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    YSmartPtr<Listener> listener = YMake<Listener>();
    YSmartPtr<YSavePanel> panel = YSavePanel::savePanel(factory.get());
    // A synchronous listener has been called by the time complete returns, so the count can be
    // checked without running the loop.
    panel->didComplete.addSynchronous(listener.get(), &Listener::completed);
    panel->begin();
    // The first answer, a cancel, empties pending_. The OK after it stops at that check, although
    // a path is ready for it.
    gRecorder->complete(0);
    gRecorder->chosen = YArray::arrayWithObject(str("/late").get());
    gRecorder->complete(1);
    // Had the late answer got through, the count would be 2 and the result the path "/late".
    EXPECT_EQ(listener->calls, 1);
    EXPECT_FALSE(listener->result);
    // Runs what the first answer queued. The panel must outlast it, because the test still holds
    // its own reference.
    halvane::test::pumpPending();
    EXPECT_FALSE(gPanelDestroyed);
}

TEST(YOpenSavePanel, AFreeSavePanelGivesThePathThroughItsCompletion)
{
    YSmartPtr<YClassFactory> factory = recordingFactory();
    halvane::test::LogCapture log;
    YSmartPtr<Listener> listener = YMake<Listener>();
    YSmartPtr<YSavePanel> panel = YSavePanel::savePanel(factory.get());
    // The number false under "showAsSheet" makes begin receive false, which is recorded as
    // "begin=free" and logged as "starting panel."
    panel->setOptions(YDictionary::dictionaryWithObjectForKey(YNumber::numberFalse().get(), str("showAsSheet").get()).get());
    panel->didComplete.add(listener.get(), &Listener::completed);
    panel->begin();
    EXPECT_EQ(gRecorder->last(), "begin=free");
    EXPECT_TRUE(log.contains("YSavePanel", 3, "starting panel."));
    gRecorder->chosen = YArray::arrayWithObject(str("/home/u/recording.mov").get());
    gRecorder->complete(1);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return listener->calls >= 1; }));
    // A save panel hands its listener the path itself as a string, where an open panel hands over
    // an array.
    EXPECT_EQ(utf8(YCastPtr<YString>(listener->result.get())), "/home/u/recording.mov");
}

} // namespace
